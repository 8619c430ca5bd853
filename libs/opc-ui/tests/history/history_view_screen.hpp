// The history view of a connection "plc" in the headless harness, with reads made by hand the way
// the history step stores them: points from a list, their shape, table lines and decimals built by
// the same code the step runs.
#pragma once

#include "screen_lines.hpp"

#include <opc_ui/history/flow.hpp>
#include <opc_ui/history/history_state.hpp>
#include <opc_ui/history/view.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <opc_core/codec/text/datetime_scale.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace history_screen {

namespace h = opc_ui::history;
namespace engine = opc_engine::engine;

// Gives view tests a screen to draw and finished reads to draw on it, with no engine or server
// behind them. A test builds points with number and text, turns them into a result with read_of,
// puts that in the form of "plc" and calls draw. Each frame reads the forms, the connection and
// the clock afresh from HistoryScreen, so changes made between two draws show in the next one.
constexpr std::int64_t minute = 60'000;
constexpr std::int64_t hour = 60 * minute;
// The LL suffix makes the product 64 bits wide; at about 1.79e12 it would overflow a 32-bit int.
constexpr std::int64_t oct13 = 20'739 * 86'400'000LL;  // 2026-10-13 00:00:00 UTC

inline h::HistoryPoint number(std::int64_t at, double value, std::uint32_t status = 0) {
    h::HistoryPoint p;
    p.time_ms = at;
    p.numeric = true;
    p.value = value;
    p.status = status;
    return p;
}

inline h::HistoryPoint text(std::int64_t at, std::string value, std::uint32_t status = 0) {
    h::HistoryPoint p;
    p.time_ms = at;
    p.text = std::move(value);
    p.status = status;
    return p;
}

inline opc_core::DateTime ticks(std::int64_t ms) { return {opc_core::codec::text::ticks_of_unix_ms(ms)}; }

// A finished read of `points` over [start, end], raw unless `details` says otherwise.
inline h::HistoryResult read_of(std::vector<h::HistoryPoint> points, std::int64_t start, std::int64_t end,
                                std::optional<engine::HistoryDetails> details = std::nullopt) {
    // The order of the steps matters: the points go in first, the shape is computed from them and
    // from the details' interval, and the lines and decimals come from that shape. A test that
    // edits the points afterwards has to rebuild all three.
    h::HistoryResult r;
    r.node = opc_core::NodeId{2, std::string("Storage.T301.Level")};
    r.node_text = "ns=2;s=Storage.T301.Level";
    // With `details` given, start and end are not used; the interval of those details then decides
    // how the shape is made.
    r.details = details ? *details : engine::HistoryDetails{engine::RawDetails{ticks(start), ticks(end), 1000, true}};
    r.points = std::move(points);
    r.shape = h::history_shape(r.points, h::shape_interval(r.details));
    r.lines = h::table_lines(r.points, r.shape);
    r.decimals = h::shape_decimals(r.shape);
    r.status = h::Done{};
    r.pages = 1;
    return r;
}

struct HistoryScreen {
    tessel_ui::testing::Harness harness;
    opc_ui::history::HistoryForms forms;
    opc_ui::live::ConnSnapshot conn;
    // 10:20 UTC on the 13th. The clock stands still unless a test moves it, so whatever the view
    // derives from it is the same on each run.
    std::int64_t now = oct13 + 10 * hour + 20 * minute;

    explicit HistoryScreen(tessel_ui::testing::HarnessOptions options = {}) : harness(options) {
        conn.id = "plc";
        conn.is_connected = true;
        conn.namespaces = std::make_shared<const std::vector<std::string>>(
            std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:plant"});
    }
    opc_ui::history::HistoryForm& form() { return opc_ui::history::history_form(forms, "plc"); }
    // The lambda holds this object's address, so a copied HistoryScreen would still draw the
    // original's forms. Keep it in one place.
    const std::function<void(tessel_ui::Ui&)> body = [this](tessel_ui::Ui& ui) {
        opc_ui::history::show_at(ui, opc_ui::proto::Notation::Index, forms, conn, now);
    };
    // Two frames, so that what the first one stores in the form or the harness is already in
    // effect when the second is drawn and read.
    void draw() {
        harness.frame(body);
        harness.frame(body);
    }
    void click(ImVec2 at) { harness.click(at, body); }
    std::vector<std::string> lines() const { return opc_ui_test::screen_lines(harness); }
    bool reads(std::string_view squeezed_text) const { return opc_ui_test::screen_reads(harness, squeezed_text); }
    std::string all_text() const { return opc_ui_test::screen_text(harness); }
};

}  // namespace history_screen
