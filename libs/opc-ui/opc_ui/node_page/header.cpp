/*
 * Draws the node page's header strip and the counted row above its panes, and holds the rules for
 * the buttons between them and the page's actions. node_page_header draws the section switch, the
 * browse path and the buttons it is handed, and returns the chosen section with the clicks.
 * node_buttons decides which buttons a node gets, and node_menu_actions turns the clicks into
 * queued actions. Widths are measured before drawing, because the path and the subtitle get only
 * the room that the buttons leave.
 */
#include <opc_ui/node_page/header.hpp>

#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/views/frames.hpp>

#include <opc_core/codec/text/number.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ranges>

namespace opc_ui::node_page {
namespace {

using tessel_ui::Ui;
namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;

constexpr float pad_left = 10;
constexpr float pad_right = 8;
constexpr float header_button_gap = 4;
constexpr float toolbar_margin = 12;
constexpr float path_from = 80;  // less room than this and the browse path is left out
constexpr float path_size = 11;
constexpr float seg_height = 28;  // the section switch's track, the row's tallest item

// "Call" comes last and only for methods, so the first two segments keep their places whichever
// node is shown.
std::vector<widgets::seg::Segment<std::uint8_t>> sections(bool method) {
    std::vector<widgets::seg::Segment<std::uint8_t>> out{
        {"Attributes", std::string(icons::panels_top_bottom), {}, {}, attributes_section},
        {"References", std::string(icons::share_2), {}, {}, references_section},
    };
    if (method) out.push_back({"Call", std::string(icons::function_square), {}, {}, call_section});
    return out;
}

// Measuring and drawing both go through this spec, so toolbar_width agrees with what toolbar
// draws.
widgets::ButtonSpec spec_of(const NodeButton& button) {
    widgets::ButtonSpec spec;
    spec.icon = button.glyph;
    spec.label = button.label;
    spec.icon_only = button.icon_only;
    spec.small = true;
    return spec;
}

// A row's id comes from its label, and two subscriptions may share a name: each row is drawn in an
// id scope of its subscription, or a click on the second of one name would reach neither.
void subscription_menu(Ui& menu, std::span<const items::SubscriptionRow> subscriptions, NodeMenuResult& out) {
    // Picking a row records the subscription's id, not its name or position, so equal names stay
    // apart in the result too.
    for (const items::SubscriptionRow& sub : subscriptions) {
        const tessel_ui::IdScope scope(static_cast<int>(sub.sub_id.value));
        if (tessel_ui::popup::chosen(widgets::menu_item(menu, icons::list, proto::subscription_title(sub), std::nullopt, false, true, 2)))
            out.chosen_subscription = sub.sub_id;
    }
    widgets::separator(menu);
    // Offered below the separator whatever the list holds; it sets its own flag and leaves
    // chosen_subscription empty.
    if (tessel_ui::popup::chosen(widgets::menu_item(menu, icons::plus, "New subscription\u2026", std::nullopt, false, true, 2)))
        out.new_subscription = true;
}

void press(const NodeButton& button, std::span<const items::SubscriptionRow> subscriptions, NodeMenuResult& out) {
    switch (button.kind) {
    case NodeButtonKind::AddTag: out.add_tag = true; return;
    case NodeButtonKind::CopyNodeId: out.copy_node_id = true; return;
    case NodeButtonKind::History: out.history = true; return;
    case NodeButtonKind::AddToSubscription:
        // One subscription needs no menu and is chosen at once. With several, toolbar opens the
        // menu and does not call this; with none there is nothing to add to.
        if (subscriptions.size() == 1) out.chosen_subscription = subscriptions.front().sub_id;
        return;
    }
}

// Right to left, so the last button sits at the right edge.
void toolbar(Ui& end, const NodeHeaderInput& in, NodeMenuResult& out) {
    end.set_spacing({header_button_gap, 0});
    // The strip already pads 8 px on the right, so only the missing 4 px are added to reach the 12
    // px margin.
    end.add_space(toolbar_margin - pad_right);
    for (const NodeButton& button : std::views::reverse(in.buttons)) {
        const tessel_ui::Response r = widgets::button(end, spec_of(button));
        // With several subscriptions the click belongs to the menu, which writes to `out` when a
        // row is picked. The `continue` keeps the same click from also reaching press.
        if (button.kind == NodeButtonKind::AddToSubscription && in.subscriptions.size() > 1) {
            tessel_ui::popup::menu_below(
                end, r, tessel_ui::popup::menu_gap, tessel_ui::popup::frame(end.colours()),
                [&](Ui& menu) { subscription_menu(menu, in.subscriptions, out); }, tessel_ui::Anchor::End);
            continue;
        }
        if (r.clicked_or_activated()) press(button, in.subscriptions, out);
    }
}

// Counts one gap per button and the extra margin: two buttons of 28 px need 4 + 2 * (28 + 4) = 68
// px. It has to follow any change to the spacing in toolbar, or the browse path gets the wrong
// room.
float toolbar_width(Ui& ui, std::span<const NodeButton> buttons) {
    float width = toolbar_margin - pad_right;
    for (const NodeButton& button : buttons) width += widgets::button_width(ui, spec_of(button)) + header_button_gap;
    return width;
}

void browse_path(Ui& row, std::string_view path, float room) {
    // The bound is exclusive: at exactly 80 px the path is still left out. `room` can also be
    // negative when switch and buttons fill the strip, and this test catches that before any
    // layout.
    if (room <= path_from || path.empty()) return;
    const auto galley = widgets::one_line(row.fonts(), path, tessel_ui::FontId::proportional(path_size),
                                          row.colours().text_muted, room);
    const tessel_ui::Response r = row.allocate(galley->size, tessel_ui::Sense::Hover, "node-browse-path");
    if (r.visible) row.painter().galley(r.rect.min, *galley, row.colours().text_muted);
}

}  // namespace

// Keeps the subscriptions that are live and do not carry events, in their given order. The rows
// are copied, so the result does not depend on the span afterwards.
std::vector<items::SubscriptionRow> active_subscriptions(std::span<const items::SubscriptionRow> subscriptions) {
    std::vector<items::SubscriptionRow> out;
    for (const items::SubscriptionRow& sub : subscriptions)
        if (sub.live != 0 && sub.is_events == 0) out.push_back(sub);
    return out;
}

NodeHeaderChoice node_page_header(Ui& ui, const NodeHeaderInput& in) {
    // Starts from the current section, so a frame without a click returns the section it was given
    // and an empty menu result.
    NodeHeaderChoice out{in.section, {}};
    const float tools = toolbar_width(ui, in.buttons);
    views::ruled_strip(ui, node_header_height, pad_left, pad_right, [&](Ui& area) {
        // Centres the switch by its height; rounding down keeps it on a whole offset, so 17 px of
        // spare height gives 8 and not 8.5.
        area.add_space(std::floor((area.max_rect().height() - seg_height) / 2));
        area.horizontal([&](Ui& row) {
            const auto segments = sections(in.method);
            widgets::seg::show<std::uint8_t>(row, segments, out.section);
            row.add_space(12);
            // The path may use what remains after the buttons and a 12 px gap. It is drawn before
            // the toolbar, which then fills the row from the right.
            browse_path(row, in.browse_path, row.available_width() - tools - 12);
            row.right_to_left([&](Ui& end) { toolbar(end, in, out.menu); });
        });
    });
    return out;
}

namespace {

// The access level is a bit mask; this bit is tested alone, whatever the others say.
constexpr std::uint8_t access_history_read = 0x04;

// The optional is checked before it is read, so an access level still missing just means "not by
// this route", and the historizing flag can decide alone.
bool history_readable(const NodeButtonFacts& facts) {
    return facts.historizing || (facts.access_level && (*facts.access_level & access_history_read) != 0);
}

// front() is reached only when the size is exactly one, so an empty span is harmless here.
std::string subscription_label(std::span<const items::SubscriptionRow> subscriptions) {
    return subscriptions.size() == 1 ? fmt::format("Add to {}", subscriptions.front().name)
                                     : std::string("Add to subscription");
}

}  // namespace

// A node of another class gets "Copy NodeId" alone. A variable gains the subscription button only
// if the connection has a subscription to offer, and "History" only if its history can be read.
std::vector<NodeButton> node_buttons(const NodeButtonFacts& facts) {
    const bool variable = facts.node_class == nodes::EngineClass::Variable;
    const bool narrow = facts.available_width < node_menu_narrow_below;
    std::vector<NodeButton> shown;
    if (variable) shown.push_back({NodeButtonKind::AddTag, icons::tag, "Add tag", true});
    shown.push_back({NodeButtonKind::CopyNodeId, icons::copy, "Copy NodeId", narrow});
    if (variable && !facts.subscriptions.empty())
        shown.push_back({NodeButtonKind::AddToSubscription, icons::plus, subscription_label(facts.subscriptions), narrow});
    if (variable && history_readable(facts))
        shown.push_back({NodeButtonKind::History, icons::rotate_ccw_clock, "History", narrow});
    return shown;
}

std::optional<std::string> node_button_hover(const NodeButton& button) {
    // The ellipsis is in the hover text only, so this kind is answered before the icon-only rule,
    // which would give the bare label. A button that shows its label gets no hover text.
    if (button.kind == NodeButtonKind::AddTag) return "Add tag…";
    if (button.icon_only) return button.label;
    return std::nullopt;
}

// Results left unset add nothing, so an idle frame gives an empty list. Each action copies its
// texts from the target and stays valid after the page moves to another node.
std::vector<action::UiAction> node_menu_actions(const NodeMenuResult& result, const NodeMenuTarget& target) {
    std::vector<action::UiAction> queued;
    if (result.add_tag) queued.emplace_back(action::AddProjectTag{target.node, target.conn, target.label});
    if (result.copy_node_id) queued.emplace_back(action::CopyText{"NodeId (Namespace URI)", target.nsu_text});
    if (result.chosen_subscription)
        queued.emplace_back(
            action::AddNodeToSubscription{*result.chosen_subscription, target.conn, target.ns_text, target.label});
    if (result.new_subscription) queued.emplace_back(action::OpenNewSubscriptionDialog{target.conn, {target.node}});
    if (result.history) queued.emplace_back(action::OpenHistory{target.conn, target.ns_text});
    return queued;
}

namespace {

constexpr float count_row_height = 32;
constexpr float left_inset = 12;
constexpr float right_inset = 10;
constexpr float bottom_inset = 1;
constexpr float gap = 12;
constexpr float count_gap = 4;
constexpr float count_text_size = 12;

// The count is semibold in the main text colour and the title regular in the secondary one, so the
// number stands out although both share one size and one line.
tessel_ui::TextJob count_title(std::uint64_t count, std::string_view title, const tessel_ui::theme::Colours& c) {
    tessel_ui::TextJob job;
    job.append(fmt::format("{}", count), 0,
               tessel_ui::TextFormat::simple({count_text_size, tessel_ui::FontFamily::InterSemibold}, c.text));
    job.append(title, count_gap, tessel_ui::TextFormat::simple(tessel_ui::FontId::proportional(count_text_size), c.text_secondary));
    job.wrap.max_rows = 1;
    return job;
}

// Draws the text from `x`, centred in the row above its bottom inset; gives where the next item
// may start.
float text_at(tessel_ui::Ui& ui, const tessel_ui::Rect& row, float x, tessel_ui::TextJob job) {
    // Set here for both callers, so that a long subtitle is held to one line like the title.
    job.wrap.max_rows = 1;
    job.wrap.max_width = std::max(0.f, row.max.x - right_inset - x);
    const auto galley = ui.fonts().layout(job);
    const float y = row.min.y + (row.height() - bottom_inset - galley->size.y) / 2;
    ui.painter().galley({x, y}, *galley, ui.colours().text);
    // Uses the laid-out width, not the allowed one, so a short title lets the subtitle start close
    // behind it.
    return x + galley->size.x + gap;
}

void action_button(tessel_ui::Ui& ui, const tessel_ui::Rect& row, const CountAction& action) {
    const tessel_ui::widgets::ButtonSpec spec{.icon = tessel_ui::icons::refresh_cw,
                                              .label = action.label,
                                              .kind = tessel_ui::widgets::ButtonKind::Quiet,
                                              .small = true};
    // The layout is asked for first because its height centres the button and its width fixes the
    // left edge.
    const auto layout = tessel_ui::widgets::button_layout(ui, spec);
    const float top = row.min.y + (row.height() - bottom_inset - layout.height) / 2;
    const tessel_ui::Rect area({row.max.x - right_inset - layout.width, top}, {row.max.x - right_inset, top + layout.height});
    ui.child(area, ui.make_id("count-header-action"), [&](tessel_ui::Ui& inner) {
        // The press is reported through the caller's pointer, since count_header returns nothing.
        if (tessel_ui::widgets::button(inner, spec).clicked && action.clicked) *action.clicked = true;
    });
}

}  // namespace

std::string read_subtitle(std::uint64_t read_value_ids, std::optional<double> duration_ms) {
    // A missing duration becomes an empty string, so one format serves both cases.
    const std::string duration =
        duration_ms ? fmt::format(" \u00b7 {} ms", opc_core::codec::text::format_double_plain(*duration_ms)) : "";
    return fmt::format("one Read, {} ReadValueIds{}", read_value_ids, duration);
}

void count_header(tessel_ui::Ui& ui, std::uint64_t count, std::string_view title, std::string_view subtitle,
                  std::optional<CountAction> action) {
    const tessel_ui::Response r = ui.allocate({ui.available_width(), count_row_height}, tessel_ui::Sense::Hover, "count-header");
    // The height is claimed before this test, so a pane scrolled partly out of view keeps its
    // layout.
    if (!r.visible) return;
    const auto& c = ui.colours();
    const tessel_ui::Rect row = r.rect;
    // On the pixel row just above the bottom edge, so the hairline stays one pixel sharp.
    const tessel_ui::Painter painter = ui.painter();
    painter.hline(row.min.x, row.max.x, painter.round_to_pixel_centre(row.max.y - 0.5f), tessel_ui::Stroke{1, c.border});
    const float x = text_at(ui, row, row.min.x + left_inset, count_title(count, title, c));
    tessel_ui::TextJob sub =
        tessel_ui::TextJob::single(subtitle, tessel_ui::TextFormat::simple(tessel_ui::FontId::proportional(count_text_size), c.text_secondary));
    tessel_ui::Rect text_row = row;
    // Only the copied row is narrowed. The title before it and the button after it use the full
    // row, so a long title is not limited by the button.
    if (action) {
        const float w = tessel_ui::widgets::button_width(ui, {.icon = tessel_ui::icons::refresh_cw, .label = action->label,
                                                              .kind = tessel_ui::widgets::ButtonKind::Quiet, .small = true});
        text_row.max.x -= w + gap;
    }
    // Starts at the x that the title's text_at returned, so the title must be laid out first.
    text_at(ui, text_row, x, std::move(sub));
    if (action) action_button(ui, row, *action);
}

}  // namespace opc_ui::node_page
