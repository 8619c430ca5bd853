#include <opc_ui/file_dialogs_csv.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

namespace {

namespace app = opc_ui::app;
using halvex::request::ShowToast;

TEST(CsvWriteResults, OneNoticePerFinishedWrite) {
    struct Case {
        const char* what;
        std::optional<app::CsvWriteResult> sent;  // none: the writer ended without a result
        std::string title;
        std::string detail;
        std::string_view icon;
    };
    const Case cases[] = {
        {"written", app::CsvWritten{"/home/u/plant.csv", 120}, "Exported plant.csv", "120 rows",
         tessel_ui::icons::download},
        {"failed", hvx_core::fail(std::string("Permission denied (os error 13)")), "The CSV file was not written",
         "Permission denied (os error 13)", tessel_ui::icons::alert_triangle},
        {"stopped", std::nullopt, "The CSV file was not written", "The writer stopped.",
         tessel_ui::icons::alert_triangle},
    };
    for (const auto& c : cases) {
        auto [tx, rx] = hvx_core::channel<app::CsvWriteResult>();
        if (c.sent) tx.send(*c.sent);
        tx.reset();
        std::vector<ShowToast> notices;
        EXPECT_FALSE(app::poll_csv_write(notices, rx)) << c.what << ": finished";
        ASSERT_EQ(notices.size(), 1u) << c.what;
        EXPECT_EQ(notices[0].title, c.title) << c.what;
        EXPECT_EQ(notices[0].body, c.detail) << c.what;
        EXPECT_EQ(notices[0].icon, c.icon) << c.what;
        EXPECT_EQ(notices[0].kind, halvex::Tone::None) << c.what;
    }
}

TEST(CsvWriteResults, AWriteStillRunningStaysPendingAndSaysNothing) {
    auto [tx, rx] = hvx_core::channel<app::CsvWriteResult>();
    std::vector<ShowToast> notices;
    EXPECT_TRUE(app::poll_csv_write(notices, rx));
    EXPECT_TRUE(notices.empty());
    tx.send(app::CsvWritten{"/tmp/h.csv", 0});
    EXPECT_FALSE(app::poll_csv_write(notices, rx));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].body, "0 rows");
}

TEST(CsvWriteResults, TheTitleNamesTheFileOrElseThePath) {
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {"/data/sub/history-x.csv", "Exported history-x.csv"},
        {"/", "Exported /"},
        {"/data/..", "Exported /data/.."},
        {"/data/\xff.csv", "Exported \xef\xbf\xbd.csv"},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(app::exported_title(path), title) << path;
}

}  // namespace
