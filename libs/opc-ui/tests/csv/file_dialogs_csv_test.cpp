/*
 * Checks how polling a CSV write turns the state of its channel into a notice. The tests play the
 * writer themselves: they send a result, drop the sender or leave the channel open, then poll the
 * receiver. A poll returns true while the write is pending; once it returns false, exactly one
 * notice has been added.
 */
#include <opc_ui/csv/export.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

namespace {

namespace csv = opc_ui::csv;
using halvex::request::ShowToast;

TEST(CsvWriteResults, OneNoticePerFinishedWrite) {
    struct Case {
        const char* what;
        std::optional<csv::CsvWriteResult> sent;  // none: the writer ended without a result
        std::string title;
        std::string detail;
        std::string_view icon;
    };
    const Case cases[] = {
        {"written", csv::CsvWritten{"/home/u/plant.csv", 120}, "Exported plant.csv", "120 rows",
         tessel_ui::icons::download},
        {"failed", hvx_core::fail(std::string("Permission denied (os error 13)")), "The CSV file was not written",
         "Permission denied (os error 13)", tessel_ui::icons::alert_triangle},
        {"stopped", std::nullopt, "The CSV file was not written", "The writer stopped.",
         tessel_ui::icons::alert_triangle},
    };
    for (const auto& c : cases) {
        auto [tx, rx] = hvx_core::channel<csv::CsvWriteResult>();
        if (c.sent) tx.send(*c.sent);
        // Closes the channel. A result already sent can still be received; without one, the poll
        // sees that the writer has ended.
        tx.reset();
        std::vector<ShowToast> notices;
        EXPECT_FALSE(csv::poll_csv_write(notices, rx)) << c.what << ": finished";
        ASSERT_EQ(notices.size(), 1u) << c.what;
        EXPECT_EQ(notices[0].title, c.title) << c.what;
        EXPECT_EQ(notices[0].body, c.detail) << c.what;
        EXPECT_EQ(notices[0].icon, c.icon) << c.what;
        // Failures carry no tone either; the icon and the title tell them apart.
        EXPECT_EQ(notices[0].kind, halvex::Tone::None) << c.what;
    }
}

TEST(CsvWriteResults, AWriteStillRunningStaysPendingAndSaysNothing) {
    auto [tx, rx] = hvx_core::channel<csv::CsvWriteResult>();
    std::vector<ShowToast> notices;
    // The sender is still alive, so an empty channel means a running write, not a stopped one.
    EXPECT_TRUE(csv::poll_csv_write(notices, rx));
    EXPECT_TRUE(notices.empty());
    tx.send(csv::CsvWritten{"/tmp/h.csv", 0});
    EXPECT_FALSE(csv::poll_csv_write(notices, rx));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].body, "0 rows");
}

TEST(CsvWriteResults, TheTitleNamesTheFileOrElseThePath) {
    // The root has no file name and \"..\" names no file, so both show the whole path. The byte ff
    // is not valid UTF-8 and becomes U+FFFD, the bytes ef bf bd.
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {"/data/sub/history-x.csv", "Exported history-x.csv"},
        {"/", "Exported /"},
        {"/data/..", "Exported /data/.."},
        {"/data/\xff.csv", "Exported \xef\xbf\xbd.csv"},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(csv::exported_title(path), title) << path;
}

}  // namespace
