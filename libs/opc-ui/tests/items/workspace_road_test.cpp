// The items workspace on the real plug-in against the bench simulator: a subscription of two
// bench signals shows its values moving in the Items tab, "Read now" lays the read values over
// them, and "Export CSV" of the filtered rows writes a real file through the plug-in's Save dialog.
#include "plugin_run.hpp"
#include "screen_text.hpp"

#include <opc_ui/items/workspace.hpp>
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/subscriptions/csv.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using opc_core::NodeId;

struct Road {
    opc_ui_test::PluginRun run;
    fs::path chosen;  // what the shell's chooser answers
    halvex::FileChooser chooser = [this](const halvex::FileRequest&) -> halvex::FileAnswer {
        return std::optional<fs::path>(chosen);
    };
    opc_ui::state::ViewKey::Items key{"uasim", {}};

    Road() {
        run.env["DISPLAY"] = ":99";  // a desktop that can show dialogs; the chooser is the test's
        run.host.ctx.file_chooser = &chooser;
        run.build(run.options());
    }
    opc_ui::plugin::OpcPlugin& plugin() { return *run.plugin; }
    // One frame of the plug-in, then the page drawn from its state; what the page asks for is
    // handed to the plug-in for its next frame, as the page's caller does.
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) {
            plugin().tick(run.host.ctx, ui.ctx());
            std::vector<opc_ui::action::UiAction> queue;
            auto& subs = opc_ui_test::PluginProbe::subscriptions(plugin());
            const opc_ui::items::ItemsPageContext page{&opc_ui_test::PluginProbe::snapshot(plugin()), &queue, &opc_ui_test::PluginProbe::operations(plugin()),
                                                              &opc_ui_test::PluginProbe::live(plugin()).watch_links, opc_ui_test::PluginProbe::pages(plugin()).notation,
                                                              subs.state().pause.live, &opc_ui_test::PluginProbe::live(plugin()),
                                                              opc_ui_test::PluginProbe::trace_page(plugin()).states};
            opc_ui::items::show(ui, page, key, subs.items());
            for (auto& action : queue) opc_ui_test::PluginProbe::queue(plugin(), std::move(action));
        };
    }
    void frame() { run.harness.frame(body()); }
    void click(std::string_view id) { run.harness.click(run.harness.rect(id).centre(), body()); }
    bool frames_until(const std::function<bool()>& done) {
        return opc_ui_test::frames_until(plugin(), [this] { frame(); }, done);
    }
    opc_ui::items::ItemsView& view() { return opc_ui_test::PluginProbe::subscriptions(plugin()).items().views[key]; }
    // The grid's lines, one per row, as the harness reads them.
    std::string grid_text() {
        std::string out;
        for (const auto& line : run.harness.text_lines_in(run.harness.rect("items-grid-area"))) out += line + "\n";
        return out;
    }
    bool toasted(std::string_view title) const {
        return std::ranges::any_of(run.host.requests, [&](const auto& r) {
            const auto* t = std::get_if<halvex::request::ShowToast>(&r);
            return t && t->title == title;
        });
    }
};

TEST(ItemsWorkspaceRoad, ValuesMoveReadNowLaysOverAndExportWritesTheShownRows) {
    Road road;
    ASSERT_TRUE(road.run.bench_connected());
    const auto& entry = *opc_ui_test::PluginProbe::live(road.plugin()).entry("uasim");
    ASSERT_TRUE(road.run.frames_until([&] { return entry.subscriptions.size() >= 2; }));
    const std::size_t presets = entry.subscriptions.size();
    const NodeId chlorine{2, std::string("Dosing.ChlorineResidual")};
    const NodeId level{2, std::string("Storage.T301.Level")};
    opc_ui_test::PluginProbe::queue(road.plugin(), opc_ui::action::CreateSubscription{250, -1, "uasim", "Dosing", {chlorine, level}});
    ASSERT_TRUE(road.run.frames_until([&] { return entry.subscriptions.size() == presets + 1; }));
    road.key.subscription = entry.subscriptions.back().sub;

    // The rows arrive and their values move on the screen.
    ASSERT_TRUE(road.frames_until([&] {
        const auto* conn = opc_ui_test::PluginProbe::snapshot(road.plugin()).connection("uasim");
        const auto* sub = conn ? opc_ui::live::subscription(*conn, road.key.subscription) : nullptr;
        return sub && sub->items.size() == 2 && std::ranges::all_of(sub->items, [](const auto& i) { return !i->value.is_null(); });
    }));
    road.frame();
    const std::string first = road.grid_text();
    const auto& shown = opc_ui::live::subscription(*opc_ui_test::PluginProbe::snapshot(road.plugin()).connection("uasim"), road.key.subscription)->items;
    EXPECT_NE(first.find(opc_ui_test::squeezed(shown[0]->name)), std::string::npos) << first;
    ASSERT_TRUE(road.frames_until([&] { return road.grid_text() != first; })) << "the values move in the grid";

    // Read now: the answer is laid over the rows on the next frame.
    road.click("Read now");
    bool laid_over = false;
    ASSERT_TRUE(road.frames_until([&] {
        for (const auto& [handle, read] : road.view().read_over) laid_over |= read.seen_stamp != opc_ui::items::unseen_stamp;
        return laid_over;
    })) << "a read answer reached the page and was laid over";

    // Export CSV of the rows the filter shows, through the plug-in's Save dialog, into a real file.
    road.chosen = road.run.dir / "dosing.csv";
    road.view().filter = "chlorine";
    road.frame();
    road.click("Export CSV");
    ASSERT_TRUE(road.frames_until([&] { return road.toasted("Exported dosing.csv"); }));
    const std::string csv = hvx_test::read_text(road.chosen);
    EXPECT_TRUE(csv.starts_with(opc_ui::subscriptions::subscription_header)) << csv;
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << "the header and the one shown row: " << csv;
    EXPECT_NE(csv.find("ChlorineResidual"), std::string::npos) << csv;
    road.plugin().shutdown();
}

}  // namespace
