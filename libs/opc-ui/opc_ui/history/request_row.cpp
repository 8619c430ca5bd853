/*
 * Draws the request part of the history page and starts reads from it. request_rows runs each
 * frame: it fills in a default node and starts one read the first time a node is there, then draws
 * the main row, the custom range row when that preset is chosen, and the notice for a request that
 * could not be built. The controls write straight into the form, and start_read turns the form
 * into a request left in form.run. While that request, a next page or an answer is pending,
 * read_allowed keeps the button and Enter from starting another.
 */
#include <opc_ui/history/view.hpp>

#include <opc_ui/views/callout.hpp>
#include <opc_ui/views/node_identity.hpp>

#include <hvx_core/unicode_text.hpp>

#include <opc_core/value.hpp>

#include <tessel_ui/font_id.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/key_press.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>

namespace opc_ui::history {
namespace {

namespace widgets = tessel_ui::widgets;
using tessel_ui::Ui;

constexpr float row_height = 46;
constexpr float field_height = 30;
constexpr float range_width = 150;
constexpr float aggregate_width = 190;
constexpr float interval_width = 130;
constexpr float narrow_button_width = 28;
constexpr std::uint8_t subscription_live = 1;
// Must keep the order and length of the intervals table, because the position chosen here is
// stored in the form and later looks up the milliseconds there.
constexpr std::array<std::string_view, 3> interval_names{"5 min", "15 min", "1 h"};

// An item with recorded history counts even when its current value is not a number.
bool watches_a_number(const items::ItemRow& item) {
    if (const auto* v = item.value.scalar(); v && opc_core::numeric_value(*v)) return true;
    return !item.history.empty();
}

widgets::ButtonSpec read_button(bool enabled, bool narrow) {
    widgets::ButtonSpec spec;
    spec.icon = tessel_ui::icons::rotate_ccw_clock;
    spec.label = "HistoryRead";
    spec.kind = widgets::ButtonKind::Primary;
    spec.enabled = enabled;
    spec.icon_only = narrow;
    return spec;
}

std::array<widgets::seg::Segment<history::HistoryMode>, 2> mode_segments() {
    std::array<widgets::seg::Segment<history::HistoryMode>, 2> s;
    s[0].label = "Raw";
    s[0].value = history::HistoryMode::Raw;
    s[1].label = "Processed";
    s[1].value = history::HistoryMode::Processed;
    return s;
}

// Measures the mode switch before it is drawn, because the node field's width depends on what the
// other controls leave over.
float segments_width(Ui& ui, std::span<const widgets::seg::Segment<history::HistoryMode>> segments) {
    float width = 6;  // the track's margins
    for (const auto& s : segments) width += widgets::seg::chip_layout(ui.fonts(), s, ui.colours().text, ui.colours().text_muted).width;
    return width;
}

// A select over a byte of the form.
void byte_select(Ui& row, std::string_view id, std::span<const std::string_view> options, std::uint8_t& value, float width) {
    // A byte past the end shows the last option, the same choice aggregate_choice makes, and the
    // byte is rewritten only when the user picks something. The options must not be empty, or
    // size() - 1 wraps around.
    std::size_t chosen = std::min<std::size_t>(value, options.size() - 1);
    if (widgets::select(row, id, options, chosen, width)) value = static_cast<std::uint8_t>(chosen);
}

// Enter ends the edit, so the field may have let go of the focus in the frame the key went down.
bool enter_in_field(Ui& ui, const tessel_ui::Response& field) {
    // Kept in the UI memory between frames, so it tells whether the field had the focus in the
    // frame before.
    bool& had_focus = ui.ctx().memory().get_or_insert(tessel_ui::Id::global("history-node-focus"), false);
    const bool focused = had_focus || field.has_focus;
    had_focus = field.has_focus;
    return focused && (tessel_ui::went_down(ui.ctx().keys(), tessel_ui::Key::Enter) ||
                       tessel_ui::went_down(ui.ctx().keys(), tessel_ui::Key::KeypadEnter));
}

// A row `row_height` high over the full width, its items centred on a field's height.
void centred_row(Ui& ui, const std::function<void(Ui&)>& draw) {
    const tessel_ui::Rect area{{ui.max_rect().min.x + 12, ui.cursor().y}, {ui.max_rect().max.x - 12, ui.cursor().y + row_height}};
    ui.child(area, [&](Ui& inner) {
        // (46 - 30) / 2 puts the controls 8 below the top of the row; floor keeps the offset
        // whole.
        inner.add_space(std::floor((row_height - field_height) / 2));
        inner.horizontal([&](Ui& row) {
            row.set_spacing({8, 0});
            draw(row);
        });
    });
    // The parent's cursor is moved by hand to take up the full row, whatever height the controls
    // inside used.
    ui.advance({ui.max_rect().width(), row_height});
}

void main_row(Ui& ui, history::HistoryForm& form, std::span<const std::string> namespaces, std::int64_t now_ms) {
    const auto segments = mode_segments();
    const bool enabled = read_allowed(form);
    // Read before the mode switch is drawn, so the width worked out below matches the selects
    // drawn in this frame. A click on the switch adds or removes them in the next one.
    const bool is_processed = form.mode == history::HistoryMode::Processed;
    bool narrow = false;
    const float node_width = node_field_width(ui.available_width(), segments_width(ui, segments),
                                              widgets::button_width(ui, read_button(enabled, false)), is_processed, narrow);
    centred_row(ui, [&](Ui& row) {
        widgets::seg::show<history::HistoryMode>(row, segments, form.mode);
        const tessel_ui::Response node = widgets::labelled_input(row, "node", form.node, node_width, false);
        std::uint8_t preset = std::to_underlying(form.range_preset);
        byte_select(row, "from", range_presets, preset, range_width);
        form.range_preset = static_cast<history::RangePreset>(preset);
        if (is_processed) {
            std::array<std::string_view, aggregates.size()> names;
            std::ranges::transform(aggregates, names.begin(), &AggregateChoice::name);
            byte_select(row, "aggregate", names, form.aggregate, aggregate_width);
            // Clamped to the last of the three intervals and written back below even without a
            // pick, unlike the aggregate.
            std::uint8_t interval = std::min<std::uint8_t>(form.interval, 2);
            byte_select(row, "every", interval_names, interval, interval_width);
            form.interval = interval;
        }
        const bool pressed = widgets::button(row, read_button(enabled, narrow)).clicked_or_activated();
        // Called every frame and not inside the condition, because it also records the focus for
        // the next frame; skipping it after a button press or while disabled would leave that
        // record stale.
        const bool entered = enter_in_field(row, node);
        if (enabled && (pressed || entered)) start_read(form, namespaces, now_ms);
    });
}

void custom_range_row(Ui& ui, history::HistoryForm& form) {
    centred_row(ui, [&](Ui& row) {
        widgets::labelled_input(row, "range from", form.from_text, 230, false);
        widgets::labelled_input(row, "to", form.to_text, 200, false);
        widgets::paint_text(row, "UTC, as 2026-10-13 14:30. An empty \"to\" is now.", tessel_ui::FontId::proportional(12),
                            row.colours().text_muted);
    });
}

}  // namespace

// Picks the first item with a number in a live subscription that is not for events. Empty when
// there is none, and request_rows then looks again in the next frame.
std::string default_node_text(const live::ConnSnapshot& conn, proto::Notation notation) {
    // Any notation other than Uri is shown in the index form.
    const proto::Notation shown = notation == proto::Notation::Uri ? proto::Notation::Uri : proto::Notation::Index;
    for (const items::SubscriptionRow& sub : conn.subscriptions) {
        if (sub.is_events == 1 || sub.live != subscription_live) continue;
        for (const items::SnapshotItem& item : sub.items)
            if (watches_a_number(*item)) return views::node_id_text(conn, item->node, shown);
    }
    return {};
}

// A result whose status is Waiting still has its answer in flight. Finished, stopped or absent
// results allow a new read.
bool read_allowed(const history::HistoryForm& form) {
    if (form.run || form.next_page) return false;
    return !form.result || !std::holds_alternative<opc_ui::history::Waiting>(form.result->status);
}

// On failure only the error text changes: form.run and the last result stay. On success the old
// error is cleared, so the notice goes away.
void start_read(history::HistoryForm& form, std::span<const std::string> namespaces, std::int64_t now_ms) {
    auto built = build_request(form, namespaces, now_ms);
    if (!built) {
        form.range_error = std::move(built.error());
        return;
    }
    form.range_error.reset();
    form.run = std::move(*built);
}

// A system clock set before 1970 gives 0 instead of a negative time.
std::int64_t now_unix_ms() {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return std::max<std::int64_t>(0, since.count());
}

float node_field_width(float row_width, float segments_width, float button_width, bool is_processed, bool& narrow) {
    const float selects = range_width + (is_processed ? aggregate_width + interval_width : 0);
    // The gaps of 8 between the controls: four controls have three gaps, 24, and the two extra
    // selects of a processed read make it five, 40.
    const float margin = is_processed ? 40 : 24;
    float width = row_width - segments_width - button_width - selects - margin;
    // With a raw row of 620, segments of 150 and a button of 120, 176 is left, which is under 200.
    // The button shrinks to its icon and the field gets 268.
    narrow = width < 200;
    if (narrow) width = row_width - segments_width - narrow_button_width - selects - margin;
    // The lower limit wins even when the row has less room than that, so the controls can then be
    // wider than the row.
    return std::clamp(width, 96.0f, 560.0f);
}

void request_rows(Ui& ui, history::HistoryForm& form, const live::ConnSnapshot& conn, proto::Notation notation,
                  std::int64_t now_ms) {
    const std::span<const std::string> namespaces = live::namespaces_of(conn);
    if (!form.set_up) {
        if (hvx_core::unicode::trim(form.node).empty()) form.node = default_node_text(conn, notation);
        if (!hvx_core::unicode::trim(form.node).empty()) {
            // Set before the read is tried, so a first request that fails shows its notice once
            // and is not built again every frame.
            form.set_up = true;
            start_read(form, namespaces, now_ms);
        }
    }
    main_row(ui, form, namespaces, now_ms);
    // Checked after the main row is drawn, so choosing the custom preset shows the two time fields
    // in the same frame.
    if (form.range_preset == history::RangePreset::Custom) custom_range_row(ui, form);
    if (form.range_error) {
        const auto& c = ui.colours();
        views::framed_callout(ui, views::CalloutSpec{ui.available_width(), views::CalloutKind::Warning, c.warn, "Cannot read yet.", *form.range_error, nullptr},
                       true);
    }
}

}  // namespace opc_ui::history
