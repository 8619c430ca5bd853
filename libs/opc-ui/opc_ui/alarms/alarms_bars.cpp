/*
 * Draws the strips around the alarm grids: the toolbar, the notice, the event filter and the
 * header line of each tab. They read the alarms snapshot afresh each frame; the chosen tab and the
 * filter toggle live in the view state, and a refresh leaves as a queued action. The texts are
 * built by functions apart from the drawing, and an empty or missing result means that nothing is
 * drawn for it. The subscription may be absent, so it is tested before each use that starts from
 * the snapshot.
 */
#include <opc_ui/alarms/page.hpp>

#include <opc_ui/alarms/grids.hpp>
#include <opc_ui/trace/list_view.hpp>
#include <opc_ui/views/frames.hpp>
#include <opc_ui/views/rows.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace opc_ui::alarms {
namespace {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Ui;

constexpr float toolbar_height = 38;
constexpr float header_height = 32;
constexpr float item_gap = 4;
constexpr float header_gap = 12;
constexpr float header_top = 9;  // centres a 12 px line in the strip
constexpr float button_height = 28;
constexpr float notice_share = 0.09f;
// The two subscription states these strips act on: the first is required for a refresh, the second
// brings up the refusal notice.
constexpr std::uint8_t subscription_created = 1;
constexpr std::uint8_t subscription_refused = 2;

// The line is the rule of a strip 1 high with no content.
void hairline(Ui& ui) { views::ruled_strip(ui, 1, 0, 0, [](Ui&) {}); }

void text_item(Ui& row, std::string_view text, tessel_ui::Colour colour) {
    widgets::paint_text(row, text, FontId::proportional(12), colour);
}

// The order is bound to AlarmsTab: tabs() turns the index into the enum value, so index 0 must
// stay the conditions and index 1 the event log.
std::array<trace::FilterItem, 2> tab_items(const live::AlarmsSnapshot& alarms) {
    std::array<trace::FilterItem, 2> items;
    items[0] = {std::string(icons::bell), std::nullopt, fmt::format("{}", alarms.conditions.size()), "Conditions"};
    items[1] = {std::string(icons::list), std::nullopt, fmt::format("{}", alarms.events.size()), "Event log"};
    return items;
}

// Measures the tabs with their full labels: items of 110 and 95 need 6 + 110 + 95 = 211. The
// toolbar compares this with the room it has to choose how much to show.
float tabs_width(Ui& ui, const std::array<trace::FilterItem, 2>& items) {
    float width = 6;  // the control's margins and the gap between its items
    for (const trace::FilterItem& item : items) width += trace::item_label_width(ui, item, false, ui.colours()).width;
    return width;
}

// Compact tabs show their glyph and count only: the items have icons and no short labels.
void tabs(Ui& row, const std::array<trace::FilterItem, 2>& items, AlarmsViewState& state, bool compact) {
    std::array<widgets::seg::Segment<AlarmsTab>, 2> segments;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!compact) segments[i].label = items[i].label;
        segments[i].icon = items[i].icon;
        segments[i].count = items[i].badge;
        segments[i].value = AlarmsTab(i);
    }
    widgets::seg::show<AlarmsTab>(row, segments, state.tab,
                                  compact ? widgets::seg::Density::Compact : widgets::seg::Density::Regular);
}

// The subscription is tested before its state is read, so a snapshot without one simply disables
// the button.
bool refresh_allowed(const ToolbarInput& in) {
    return in.connected && in.alarms->subscription && in.alarms->subscription->state == subscription_created;
}

}  // namespace

void toolbar(Ui& ui, const ToolbarInput& in, AlarmsViewState& state, std::vector<action::UiAction>& actions) {
    const auto items = tab_items(*in.alarms);
    widgets::ButtonSpec filter = views::toolbar_toggle(icons::filter, "Event filter", state.filter_shown);
    widgets::ButtonSpec refresh = views::toolbar_toggle(icons::refresh_cw, "ConditionRefresh", false);
    refresh.enabled = refresh_allowed(in);
    // The widths are taken while both buttons still carry their labels. Measuring after icon_only
    // is set would report the glyph widths, and the fit would be chosen from the wrong figures.
    const trace::ToolbarWidths widths{tabs_width(ui, items), widgets::button_width(ui, filter),
                                      widgets::button_width(ui, refresh)};
    const trace::ToolbarFit fit = trace::toolbar_fit(widths, ui.available_width());
    // Any fit short of Full reduces both buttons to glyphs, but only Compact also takes the labels
    // off the tabs.
    const bool glyphs = fit != trace::ToolbarFit::Full;
    filter.icon_only = refresh.icon_only = glyphs;
    views::ruled_strip(ui, toolbar_height, 10, 8, [&](Ui& area) {
        // Centres the 28 high buttons on a whole pixel: an area 38 high gives 5, one 37 high gives
        // 4 instead of 4.5, and one lower than the buttons gives 0.
        area.add_space(std::floor(std::max(0.0f, (area.max_rect().height() - button_height) / 2)));
        area.horizontal([&](Ui& row) {
            row.set_spacing({item_gap, 0});
            tabs(row, items, state, fit == trace::ToolbarFit::Compact);
            if (widgets::button(row, filter).clicked_or_activated()) state.filter_shown = !state.filter_shown;
            tessel_ui::Response pressed = widgets::button(row, refresh);
            // The tooltip quotes the subscription id, so it needs a subscription; it is added only
            // while the button shows its label.
            if (in.alarms->subscription && !glyphs)
                pressed = tessel_ui::chrome::tooltip(
                    pressed, fmt::format("Calls ConditionRefresh (i=3875) for subscription {}", in.alarms->subscription->sub_id.value),
                    tessel_ui::chrome::TooltipPlacement::below());
            if (pressed.clicked_or_activated() && refresh_allowed(in))
                actions.emplace_back(action::AlarmAction{action::AlarmAction::Refresh{std::string(in.conn)}});
        });
    });
}

// A refused subscription comes first, because without one no events arrive and the result of a
// refresh matters less. At most one notice is returned, and none when neither was refused.
std::optional<AlarmsNotice> alarms_notice(const live::AlarmSubscription& subscription) {
    if (subscription.state == subscription_refused)
        return AlarmsNotice{views::icon_error, "The server refused the event subscription.",
                            fmt::format("{}. No alarms or events arrive until it is created again.", subscription.state_text)};
    if (subscription.refresh == static_cast<std::uint8_t>(opc_engine::engine::shared::RefreshKind::Refused))
        return AlarmsNotice{views::icon_warning, "ConditionRefresh failed.",
                            fmt::format("The server answered {}. The conditions below are what the events told so far.",
                                        subscription.refresh_text)};
    return std::nullopt;
}

void notice(Ui& ui, const AlarmsNotice& n) {
    const auto& c = ui.colours();
    // The icon doubles as the severity: the error icon gives the error colours, and any other icon
    // is drawn as a warning.
    const tessel_ui::Colour accent = n.icon == views::icon_error ? c.bad : c.warn;
    const tessel_ui::Colour fill =
        n.icon == views::icon_error ? views::error_callout_fill(c) : tessel_ui::chrome::mix(accent, c.panel, notice_share);
    views::callout(ui, views::IconLabelRow{n.icon, accent, n.title, &c, n.body}, fill);
    hairline(ui);
}

// The hint spells out the select and where clauses in one line, with the where part built from the
// subscription's event types; the chips below show its selected fields.
void filter_strip(Ui& ui, const live::AlarmSubscription& subscription) {
    const std::string hint = fmt::format(
        "SelectClauses: SimpleAttributeOperand on BaseEventType / ConditionType · WhereClause: {}", where_text(subscription.of_types));
    widgets::section_header(ui, "EventFilter", hint, true);
    views::inset(ui, {12, 12, 0, 8}, [&](Ui& chips) { filter_clauses(chips, subscription.filter_fields); });
    hairline(ui);
}

std::string refresh_status(const live::AlarmSubscription& subscription) {
    using opc_engine::engine::shared::RefreshKind;
    // The snapshot keeps the kind as a plain number. A value outside the enum matches no case and
    // ends at the empty text below, the same as Idle.
    switch (static_cast<RefreshKind>(subscription.refresh)) {
    case RefreshKind::Idle: return {};
    case RefreshKind::Requested: return "ConditionRefresh asked";
    case RefreshKind::Running: return "ConditionRefresh running";
    case RefreshKind::Done: return fmt::format("ConditionRefresh done · {} retained", subscription.refresh_count);
    case RefreshKind::Refused: return fmt::format("ConditionRefresh {}", subscription.refresh_text);
    }
    return {};
}

// The two figures are counted independently, so a condition that is active and unacknowledged is
// in both. The comparison is exact: a row whose TriState is neither True nor False adds to neither
// figure. With one row active and unacknowledged and one active and acknowledged, the text is "1
// unacknowledged · 2 active".
std::string condition_counts(const live::AlarmsSnapshot& alarms) {
    const auto unacked = std::ranges::count(alarms.conditions, live::TriState::False, &live::ConditionRow::acked);
    const auto active = std::ranges::count(alarms.conditions, live::TriState::True, &live::ConditionRow::active);
    return fmt::format("{} unacknowledged · {} active", unacked, active);
}

std::string events_caption(const live::AlarmsSnapshot& alarms) {
    std::string text;
    if (alarms.subscription)
        text = fmt::format("subscription {} · EventNotifier on {} ({}) · ", alarms.subscription->sub_id.value,
                           alarms.subscription->notifier, alarms.subscription->notifier_label);
    text += "newest received first";
    // The log can hold fewer events than have arrived: 500 kept of 1200 received adds "the last
    // 500 of 1200", while equal counts add nothing.
    if (alarms.events.size() < alarms.events_received)
        text += fmt::format(" · the last {} of {}", alarms.events.size(), alarms.events_received);
    return text;
}

void conditions_header(Ui& ui, const live::AlarmsSnapshot& alarms) {
    const auto& c = ui.colours();
    views::ruled_strip(ui, header_height, 12, 10, [&](Ui& area) {
        area.add_space(header_top);
        area.horizontal([&](Ui& row) {
            row.set_spacing({header_gap, 0});
            count_label(row, alarms.conditions.size(), "retained conditions");
            // An idle refresh has an empty status and gets no item, so the counts then follow the
            // label directly.
            if (alarms.subscription)
                if (const std::string status = refresh_status(*alarms.subscription); !status.empty())
                    text_item(row, status, c.text_muted);
            text_item(row, condition_counts(alarms), c.text_secondary);
        });
    });
}

// Laid out with the same height, insets and gap as the conditions header, so the strip does not
// shift when the tab changes.
void events_header(Ui& ui, const live::AlarmsSnapshot& alarms) {
    const auto& c = ui.colours();
    views::ruled_strip(ui, header_height, 12, 10, [&](Ui& area) {
        area.add_space(header_top);
        area.horizontal([&](Ui& row) {
            row.set_spacing({header_gap, 0});
            count_label(row, alarms.events.size(), "events");
            text_item(row, events_caption(alarms), c.text_secondary);
        });
    });
}

}  // namespace opc_ui::alarms
