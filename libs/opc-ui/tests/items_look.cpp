// The items grid, the callouts and the items workspace in both themes, rendered under Xvfb into
// PNGs for a person to look at; it is no test. Scenes: a grid of Good, Uncertain, held and Bad items
// with lit values, the callouts, a subscription's page with paused publishing and one item
// selected, its Publishing tab in a session of two subscriptions, and the same kind of page on its
// Chart tab with three series.
#include "items_grid_fixture.hpp"
#include "publishing_fixture.hpp"

#include <opc_ui/items/grid.hpp>
#include <opc_ui/items/workspace.hpp>
#include <opc_ui/operations/state.hpp>
#include <opc_ui/views/callout.hpp>

#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui_testing/look_pictures.hpp>

#include <cmath>
#include <memory>

namespace {

// A name's position is the scene number that `LookApp::draw` switches on. The last scene is drawn
// by the `default` branch, so a name appended without a case of its own would show the chart page.
const std::vector<std::string> scene_names{"items-grid", "callouts", "items-workspace", "items-publishing",
                                           "items-workspace-chart"};

// Seven rows, each starting as the Good Double of `grid_row` and changed to one case. Their order
// and handles 1 to 7 are relied on elsewhere: `draw_grid` has one `lit` value for each,
// `draw_workspace` selects the row at index 2, and `publishing_session` records an item for each
// handle and treats 4 as Flow.
std::vector<opc_ui::items::SnapshotItem> grid_items() {
    using opc_core::Variant;
    std::vector<opc_ui::items::SnapshotItem> out;
    const auto add = [&](opc_ui::items::ItemRow row, std::int64_t age_ms = 0, bool stale = false) {
        out.push_back(opc_ui_test::grid_item(std::move(row), age_ms, stale));
    };
    auto temp = opc_ui_test::grid_row(1, "Temperature");
    temp.owner = "Boiler 2";
    temp.value_text = "21.50";
    add(temp);
    auto state = opc_ui_test::grid_row(2, "State");
    // The value is the integer 2 while label and text say "Running", so the picture shows a number
    // presented by its name.
    state.value = opc_core::Value{Variant{std::int32_t{2}}};
    state.value_label = "Running";
    state.value_text = "Running";
    state.units.clear();
    add(state);
    auto setpoint = opc_ui_test::grid_row(3, "Setpoint");
    setpoint.writable = 1;
    // `grid_row` asks for 250 ms, so 500 makes this a row whose revised interval differs from the
    // requested one.
    setpoint.revised_ms = 500;
    setpoint.value_text = "7.25";
    add(setpoint);
    auto held = opc_ui_test::grid_row(4, "Flow");
    // The top two bits of an OPC UA status give its severity: 0x4... is Uncertain here, and the
    // 0x8... of the Level row is Bad.
    held.status = 0x408F0000;
    held.value_text = "12.40";
    // An age of 300'000 ms is five minutes. The age and the stale mark are passed in by hand, as
    // no snapshot works them out here.
    add(held, 300'000, true);
    auto bad = opc_ui_test::grid_row(5, "Level");
    bad.status = 0x80340000;
    bad.value_text = "0.00";
    add(bad);
    auto name = opc_ui_test::grid_row(6, "Batch");
    name.value = opc_core::Value{Variant{opc_core::NullableString{"B-2291"}}};
    name.units.clear();
    // `grid_row` sets both times equal, so this row's time is 4 s ahead of its server time.
    name.time_ms += 4'000;
    add(name);
    auto empty = opc_ui_test::grid_row(7, "Recipe");
    // A null value, as opposed to the Bad row above, which still carries a number.
    empty.value = opc_core::Value{};
    add(empty);
    return out;
}

// Two and a half minutes of a slow wave with some ripple, one sample a second, ending at the rows' time.
opc_ui::items::History wave(double offset, double amplitude, double period_s) {
    std::vector<opc_ui::items::HistorySample> samples;
    for (int k = 0; k < 150; ++k) {
        // The ripple climbs through five steps and drops back, from 0 to 0.16 of the amplitude,
        // and only ever adds. For an amplitude of 0.9 it runs from 0 to 0.144 on top of the sine.
        const double value = offset + amplitude * std::sin(2 * 3.14159265358979 * k / period_s) + 0.04 * amplitude * (k % 5);
        // The samples go in oldest first: k = 0 lies 149 s before the rows' time and k = 149 falls
        // exactly on it.
        samples.push_back({opc_ui_test::grid_server_ms - (149 - k) * 1000, value});
    }
    return opc_ui::items::History(samples);
}

// A pump's three figures with their histories, a Boolean and a text that cannot be charted.
std::vector<opc_ui::items::SnapshotItem> chart_items() {
    std::vector<opc_ui::items::SnapshotItem> out;
    // The current value is given separately and is not taken from the end of the wave, so the two
    // need not agree.
    const auto add = [&](std::uint32_t handle, std::string name, std::string units, double value, opc_ui::items::History history) {
        auto row = opc_ui_test::grid_row(handle, std::move(name));
        row.owner = "Pump P-101";
        row.units = std::move(units);
        row.value = opc_core::Value{opc_core::Variant{value}};
        row.history = std::move(history);
        row.decimals = 1;
        out.push_back(opc_ui_test::grid_item(std::move(row)));
    };
    add(1, "MotorCurrent", "A", 21.9, wave(21.4, 0.9, 70));
    add(2, "Speed", "rpm", 1462, wave(1450, 22, 110));
    add(3, "OutletPressure", "bar", 4.1, wave(4.0, 0.3, 45));
    add(4, "FlowRate", "m\u00b3/h", 118, wave(120, 6, 90));
    // This row and the next bypass `add`, because they get neither a history nor a number of
    // decimals.
    auto running = opc_ui_test::grid_row(5, "Running");
    running.value = opc_core::Value{opc_core::Variant{true}};
    running.units.clear();
    out.push_back(opc_ui_test::grid_item(std::move(running)));
    auto mode = opc_ui_test::grid_row(6, "Mode");
    mode.value = opc_core::Value{opc_core::Variant{opc_core::NullableString{"Auto"}}};
    mode.units.clear();
    out.push_back(opc_ui_test::grid_item(std::move(mode)));
    return out;
}

void callouts(tessel_ui::Ui& ui) {
    using opc_ui::views::CalloutUse;
    opc_ui::views::show_callout(ui, CalloutUse::ItemsNotGood, "2 of 7 items are not Good.",
                                "1 Uncertain, 1 Bad. Their values are shown but never as plain numbers.");
    opc_ui::views::show_callout(ui, CalloutUse::PublishingPaused, "Publishing is paused.",
                                "The items keep sampling on the server; nothing is published until you resume.");
    // Kept in a variable because two callouts use it. The button's result is dropped, as a click
    // has nothing to do in a picture.
    const opc_ui::views::CalloutExtra button = [](tessel_ui::Ui& row) {
        tessel_ui::widgets::ButtonSpec spec;
        spec.label = "Queue size 10";
        tessel_ui::widgets::button(row, spec);
    };
    opc_ui::views::show_callout(ui, CalloutUse::QueueOverflow, "Flow overflows its queue.",
                                "Sampled every 100 ms, published every 1 s: 10 values for a queue of 1. The oldest is "
                                "discarded and the next value carries the Overflow bit (0x0080).",
                                button);
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.vertical([&](tessel_ui::Ui& narrow) {
            // The child area is fixed at 420 wide from the cursor, so the overflow callout is
            // drawn a second time in a narrow space, with the same button, to compare with the
            // wide one above.
            narrow.child(tessel_ui::Rect(narrow.cursor(), {narrow.cursor().x + 420, narrow.cursor().y + 200}), [&](tessel_ui::Ui& in) {
                opc_ui::views::show_callout(in, CalloutUse::QueueOverflow, "Flow overflows its queue.",
                                            "Sampled every 100 ms, published every 1 s: 10 values for a queue of 1.", button);
            });
        });
    });
}

// Draws the scenes by number for the themed runner. The pages are built from members on their
// first frame and kept for later ones, while the actions the pages queue are never carried out.
// The page context holds pointers to these members, so they have to live as long as the drawing
// does.
class LookApp final : public tessel_ui::look::ThemedScenes {
public:
    LookApp(tessel_ui::Context& ctx, std::string stem, bool& ok) : ThemedScenes(ctx, std::move(stem), ok, scene_names, {1400, 820}) {}

private:
    // Clears only what the pages themselves write to the queue and the operation state. Snapshots,
    // views and the live link stay, which is why the builders below check whether they have
    // already run.
    void reset(int) override {
        actions_.clear();
        ops_ = {};
    }
    void draw(tessel_ui::Ui& ui, int scene, int) override {
        switch (scene) {
        case 0: draw_grid(ui); break;
        case 1: callouts(ui); break;
        case 2: draw_workspace(ui, false); break;
        case 3: draw_workspace(ui, true); break;
        default: draw_chart(ui); break;
        }
    }
    void draw_grid(tessel_ui::Ui& ui) {
        const auto items = grid_items();
        std::vector<std::size_t> rows(items.size());
        // The row order is simply the item order, with no sorting or filtering.
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
        // One value for each of the seven items: State is fully lit, Batch two thirds lit and the
        // others not at all. An item added to `grid_items` needs a value here too.
        const std::vector<float> lit{0, 1, 0, 0, 0, 2.0f / 3, 0};
        opc_ui::items::grid(ui, rows, items, 2, opc_ui_test::grid_conn(), opc_ui::proto::Notation::Index, lit);
    }

    // The page of a subscription with the grid's items, a lit value, one item selected and paused
    // publishing, so both callouts, the toolbar, the status line and the inspector show.
    void draw_workspace(tessel_ui::Ui& ui, bool publishing_tab) {
        // Two scenes and all their frames share this data, so it is built once. A second run would
        // also make `publishing_session` append another "plc" entry to the live link.
        if (snapshot_.connections.empty()) {
            opc_ui::live::ConnSnapshot conn = opc_ui_test::grid_conn();
            // `grid_conn` names the connection "plc7". The id has to be the one in
            // `workspace_key_`, or the page would find no connection and draw nothing.
            conn.id = "plc";
            conn.endpoint_url = "opc.tcp://plc.local:4840";
            conn.is_connected = true;
            opc_ui::items::SubscriptionRow sub;
            sub.name = "Line 3";
            sub.sub_id = opc_engine::SubId{7};
            sub.requested_ms = 2000;
            sub.revised_ms = 2000;
            sub.last_sequence_number = 318;
            sub.notifications_per_s = 3.5f;
            sub.items = grid_items();
            conn.subscriptions.push_back(std::move(sub));
            opc_ui::items::SubscriptionRow fast;
            fast.name = "Fast trend · MotorCurrent";
            fast.sub_id = opc_engine::SubId{8};
            conn.subscriptions.push_back(std::move(fast));
            snapshot_.connections.push_back(std::move(conn));
            // Read back from the snapshot because `sub` and `conn` have been moved from by now.
            // Index 2 is the Setpoint row.
            items_.views[workspace_key_].selected = snapshot_.connections.back().subscriptions.front().items[2]->handle;
            publishing_session();
        }
        // Set on every frame, since both scenes share one view and the tab of the scene drawn
        // before would otherwise remain.
        items_.views[workspace_key_].pane =
            publishing_tab ? opc_ui::items::ItemsPane::Publishing : opc_ui::items::ItemsPane::Items;
        // The last argument tells the page whether publishing runs: the Items scene passes false
        // and so shows the paused state, the Publishing scene passes true.
        opc_ui::items::ItemsPageContext page{&snapshot_, &actions_, &ops_, &watch_links_,
                                                    opc_ui::proto::Notation::Index, !publishing_tab};
        page.live = &live_;
        opc_ui::items::show(ui, page, workspace_key_, items_);
    }

    // A pump's page on its Chart tab: three of its four figures chosen, so the mixed units show.
    void draw_chart(tessel_ui::Ui& ui) {
        // The chart page uses the same key as the workspace scenes, so it has a snapshot and views
        // of its own. In a shared store it would inherit their tab and selection.
        if (chart_snapshot_.connections.empty()) {
            opc_ui::live::ConnSnapshot conn = opc_ui_test::grid_conn();
            conn.id = "plc";
            conn.is_connected = true;
            opc_ui::items::SubscriptionRow sub;
            sub.name = "Intake";
            sub.sub_id = opc_engine::SubId{7};
            sub.requested_ms = 1000;
            sub.revised_ms = 1000;
            sub.items = chart_items();
            conn.subscriptions.push_back(std::move(sub));
            chart_snapshot_.connections.push_back(std::move(conn));
            auto& view = chart_views_.views[workspace_key_];
            view.pane = opc_ui::items::ItemsPane::Chart;
            // Handles 1, 3 and 2 are the current in A, the pressure in bar and the speed in rpm,
            // not in row order. FlowRate, handle 4, could be charted too but is left out.
            view.chart.chosen = std::vector{opc_engine::ItemHandle{1}, opc_engine::ItemHandle{3}, opc_engine::ItemHandle{2}};
        }
        const opc_ui::items::ItemsPageContext page{&chart_snapshot_, &actions_, &ops_, &watch_links_,
                                                          opc_ui::proto::Notation::Index, true};
        opc_ui::items::show(ui, page, workspace_key_, chart_views_);
    }

    // The engine's record of the session: "Line 3" asked for 250 ms and got 1 s, its Flow item
    // overflowed 2 s ago; the fast trend publishes every 100 ms. The clocks stand still.
    void publishing_session() {
        using namespace std::chrono_literals;
        namespace shared = opc_engine::engine::shared;
        // The record is local: everything the page needs later has to be copied into `live_`
        // before this method returns.
        opc_ui_test::PublishRecord r;
        auto& line = r.add_sub(7, 250, 1000);
        // OPC UA wants the lifetime count to be at least three times the keep-alive count, and 30
        // is exactly that for 10. At the revised interval of 1 s these are 10 s and 30 s.
        line.revised_keep_alive_count = 10;
        line.requested_lifetime_count = 30;
        line.revised_lifetime_count = 30;
        // The handles match the rows of `grid_items`. Handle 4, Flow, samples every 100 ms into a
        // queue of 1, so a publishing interval of 1 s brings 10 values for one place. Handle 3
        // samples every 2 s, slower than the subscription publishes, and the others at its 1 s.
        for (std::uint32_t h = 1; h <= 7; ++h) {
            auto& item = r.item(line, h, h == 4 ? 100 : -1, h == 4 ? 1 : 2);
            item.state = shared::RecordState::Active;
            item.revised_sampling_ms = h == 3 ? 2000.0 : (h == 4 ? 100.0 : 1000.0);
            item.revised_queue_size = h == 4 ? 1u : 2u;
            item.rate_second = r.wall_ms / 1000;
            item.rate_buckets.fill(h == 4 ? 1 : 0);
            // Overwrites the first bucket after the fill, so each item's rate differs by its
            // handle.
            item.rate_buckets[0] = h;
        }
        // Index 3 is handle 4, as the items were added from handle 1 upwards.
        line.items[3].last_overflow = r.now - 2s;
        line.items[3].overflow_count = 14;
        // Eleven messages one second apart, the oldest 10.8 s and the newest 0.8 s old. The sixth
        // is the quiet one and carries a count of 0; the others vary from 2 to 6.
        for (int i = 0; i < 11; ++i) {
            const auto age = std::chrono::milliseconds(10'800 - 1000 * i);
            const bool quiet = i == 5;
            r.message(line, age, std::uint32_t(300 + i), quiet ? 0 : std::size_t(2 + i % 5), i % 4 == 1 ? 1 : 0, i == 8);
            r.answer(age + 1ms, std::chrono::milliseconds(quiet ? 1000 : 980));
            // Evaluated from left to right, this is 1 ms after the moment that lies `age` back, so
            // a new request follows each message at once.
            r.record.traffic.publish_requests.push_back(r.now - age + 1ms);
        }
        auto& fast = r.add_sub(8, 100, 100);
        // The same stretch of time at ten times the pace: 108 messages from 10.8 s to 0.1 s old,
        // with counts of 1 and 2 in turn.
        for (int i = 0; i < 108; ++i) r.message(fast, std::chrono::milliseconds(10'800 - 100 * i), std::uint32_t(5000 + i), 1 + i % 2);
        // The two subscriptions were written one after the other though they cover the same
        // seconds. Sorting only after both are in leaves requests and answers in time order.
        std::ranges::sort(r.record.traffic.publish_requests);
        std::ranges::sort(r.record.traffic.publish_responses, {}, &shared::PublishAnswer::at);
        r.record.traffic.publishes_awaiting = 2;
        live_.shared = std::make_shared<shared::Shared>();
        live_.shared->write([&](shared::State& s, std::uint64_t) { s.connections = {r.record}; });
        opc_ui::live::LiveEntry entry;
        entry.id = "plc";
        // The entry carries the same connection id as the shared record, which ties the two
        // together.
        entry.conn = r.record.conn;
        live_.live_entries.push_back(std::move(entry));
        // Captures copies of the times, because `r` is gone when the page calls these. With fixed
        // clocks the overflow stays 2 s old in every frame, so the pictures do not depend on when
        // they are taken.
        live_.clock.steady_now = [now = r.now] { return now; };
        live_.clock.wall_ms = [wall = r.wall_ms] { return wall; };
    }

    opc_ui::live::Snapshot snapshot_;
    opc_ui::live::Snapshot chart_snapshot_;
    opc_ui::items::ItemsViews chart_views_;
    opc_ui::live::LiveLink live_;
    opc_ui::items::ItemsViews items_;
    // Stays empty, so the pages show a subscription that has no watch list file.
    opc_ui::items::WatchLinks watch_links_;
    // Used for all three page scenes. Both snapshots must therefore hold a connection "plc" with a
    // subscription 7.
    opc_ui::state::ViewKey::Items workspace_key_{"plc", opc_engine::SubId{7}};
    std::vector<opc_ui::action::UiAction> actions_;
    opc_ui::operations::OperationState ops_;
};

}  // namespace

int main(int argc, char** argv) {
    // The size is the same 1400 by 820 that `LookApp` gives its base class. `ok` is passed on by
    // reference, so the scenes write to the runner's own flag.
    return tessel_ui::look::run_look(argc, argv, "opc-ui items look", 1400, 820, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<LookApp>(ctx, std::move(stem), ok);
    });
}
