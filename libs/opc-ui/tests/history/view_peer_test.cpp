// The history view against node-opcua's historizing Double (tests/peers/history_server.js: 120
// values a second apart from 2024-01-01 00:00 UTC, with a 31 s step after the 60th) through the
// real plug-in: a raw read over a typed UTC range started with HistoryRead, its first page with a
// continuation point, the next page through "Next 1,000", the chart and the table drawn in the
// harness with the gap between the pages, and "Export CSV" writing a real file; a NodeId pasted
// with a blank after it pages the same way.
#include "history_peer_run.hpp"
#include "screen_lines.hpp"

#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/history/view.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

namespace h = opc_ui::history;
namespace engine = opc_engine::engine;

struct HistoryViewRun : opc_ui_test::HistoryPeerRun {
    // The view as the page will draw it, a frame after the plug-in's own.
    const std::function<void(tessel_ui::Ui&)> view = [this](tessel_ui::Ui& ui) {
        opc_ui::history::show(ui, opc_ui::proto::Notation::Index, opc_ui_test::PluginProbe::history(*plugin).histories,
                                     *opc_ui_test::PluginProbe::snapshot(*plugin).connection("peer"));
    };
    void draw() {
        harness.frame(view);
        harness.frame(view);
    }
    bool reads(std::string_view squeezed) const { return opc_ui_test::screen_reads(harness, squeezed); }
    std::string all_text() const { return opc_ui_test::screen_text(harness); }
    bool answered() {
        return frames_until([&] { return form().result && !std::holds_alternative<h::Waiting>(form().result->status); });
    }
    // The first page of History.Level over the first five minutes, `node` typed in the field and
    // HistoryRead pressed, in pages of 50 (the server holds 120 values).
    void read_first_page(const std::string& node) {
        form().node = node;
        form().set_up = true;
        form().range_preset = opc_ui::history::RangePreset::Custom;
        form().from_text = "2024-01-01 00:00";
        form().to_text = "2024-01-01 00:05";
        draw();
        harness.click(harness.rect("HistoryRead").centre(), view);
        ASSERT_TRUE(form().run) << "HistoryRead left a request";
        std::get<engine::RawDetails>(form().run->details).max_values = 50;
        ASSERT_TRUE(answered());
        ASSERT_EQ(form().result->status, h::HistoryStatus{h::Done{}});
        ASSERT_EQ(form().result->points.size(), 50u);
        ASSERT_TRUE(form().result->cursor);
    }
};

TEST(HistoryViewPeer, ARawReadPagesIsDrawnAndExportedToAFile) {
    if (ua_test::use_peer_packages().empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    HistoryViewRun run;
    run.env["DISPLAY"] = ":0";  // a desktop is there: the chooser below answers for it
    const halvex::FileChooser chooser = [chosen = run.dir / "level"](const halvex::FileRequest&) {
        return halvex::FileAnswer(std::optional<std::filesystem::path>(chosen));
    };
    run.host.ctx.file_chooser = &chooser;
    run.connect_peer();
    if (testing::Test::HasFatalFailure()) return;

    // Pages of 50 show the paging a long history needs with 1,000.
    run.read_first_page("ns=" + std::to_string(run.ns) + ";s=History.Level");
    if (testing::Test::HasFatalFailure()) return;
    const h::HistoryResult* r = &*run.form().result;
    run.draw();
    EXPECT_TRUE(run.reads("50values")) << "the count";
    EXPECT_TRUE(run.reads("TheserverreturnedvaluesandaContinuationPoint") || run.reads("Theserverreturned50valuesandaContinuationPoint"));

    run.harness.click(run.harness.rect("Next 1,000").centre(), run.view);
    EXPECT_TRUE(run.form().next_page);
    ASSERT_TRUE(run.frames_until([&] { return run.form().result->pages == 2; }));
    r = &*run.form().result;
    ASSERT_EQ(r->points.size(), 100u);
    run.draw();
    EXPECT_TRUE(run.reads("100values"));
    EXPECT_TRUE(run.reads("Theserverreturned100valuesin2pages"));
    EXPECT_TRUE(run.reads("Thegapat00:00is31swithnodataatall")) << "the step between the pages is a gap";
    EXPECT_TRUE(run.reads("00:02:09.00099.0Good")) << "the newest value heads the table";
    // The plot runs from the 48 px value margin to 12 px before the right edge over 129 s; the gap
    // lies between 59 s and 90 s.
    const tessel_ui::Rect chart = run.harness.rect("history-chart");
    ASSERT_GT(chart.height(), 200) << "the chart is drawn";
    run.harness.move_mouse({chart.min.x + 48 + (chart.width() - 60) * 75 / 129, chart.centre().y});
    run.draw();
    EXPECT_TRUE(run.reads("00:00to00:01")) << "the tip names the gap";
    EXPECT_NE(run.all_text().find("\nnodata\n"), std::string::npos) << run.all_text();

    run.harness.click(run.harness.rect("Export CSV").centre(), run.view);
    ASSERT_TRUE(run.form().export_csv);
    std::vector<std::string> toasts;
    ASSERT_TRUE(run.frames_until([&] {
        for (const halvex::PluginRequest& request : std::exchange(run.host.requests, {}))
            if (const auto* t = std::get_if<halvex::request::ShowToast>(&request); t && t->title.starts_with("Export"))
                toasts.push_back(t->title + " / " + t->body);
        return !toasts.empty();
    }));
    EXPECT_EQ(toasts, std::vector<std::string>{"Exported level.csv / 100 rows"});
    const std::string csv = hvx_test::read_text(run.dir / "level.csv");
    EXPECT_TRUE(csv.starts_with("source_timestamp,value,status_code,status\n2024-01-01T00:00:00.000Z,0,0x00000000,Good\n")) << csv;
    EXPECT_EQ(std::ranges::count(csv, '\n'), 101);
    run.plugin->shutdown();
}

TEST(HistoryViewPeer, ANodeIdPastedWithABlankAfterItKeepsItsContinuationPointAndPagesOn) {
    if (ua_test::use_peer_packages().empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    HistoryViewRun run;
    run.connect_peer();
    if (testing::Test::HasFatalFailure()) return;
    run.read_first_page("ns=" + std::to_string(run.ns) + ";s=History.Level ");
    if (testing::Test::HasFatalFailure()) return;
    for (int i = 0; i < 3; ++i) {
        run.tick();
        run.draw();
    }
    EXPECT_TRUE(run.form().result->cursor) << "the field still shows the node that was read";
    EXPECT_TRUE(run.reads("Theserverreturned50valuesandaContinuationPoint")) << run.all_text();
    ASSERT_TRUE(run.reads("Next1,000")) << run.all_text();

    run.harness.click(run.harness.rect("Next 1,000").centre(), run.view);
    ASSERT_TRUE(run.frames_until([&] { return run.form().result->pages == 2; }));
    EXPECT_EQ(run.form().result->status, h::HistoryStatus{h::Done{}});
    EXPECT_EQ(run.form().result->points.size(), 100u) << "the second page follows the first";
    run.plugin->shutdown();
}

}  // namespace
