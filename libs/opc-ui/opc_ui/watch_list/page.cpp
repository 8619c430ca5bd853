/*
 * Finds what a watch-list page has to show and draws it. The lookups at the top tie a file path to
 * its remembered list, its resolution summary, a subscription made from it and a server to
 * subscribe on, and return pointers into the caller's data. `watch_page` then draws a fixed header
 * over a scrolling body, and `open_dialog` fills the body from the sections. The page changes
 * nothing itself: a button click only puts an action on the context's queue. Row and text helpers
 * defined here are shared with the sections.
 */
#include <opc_ui/watch_list/page.hpp>

#include <opc_ui/views/callout.hpp>
#include <opc_ui/watch_list/sections.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::watch_list {

// The document points at the list and summary held by the two maps, so it must not be used once
// those entries are erased. A file that was read but not yet resolved on a server has a null
// summary; a path that is not remembered gives no document.
std::optional<WatchDoc> find_watch_doc(const RecentWatchLists& lists, const Summaries& summaries,
                                       std::string_view path) {
    const auto loaded = lists.loaded.find(std::string(path));
    if (loaded == lists.loaded.end()) return std::nullopt;
    const auto summary = summaries.find(loaded->first);
    return WatchDoc{loaded->first, loaded->second.text, &loaded->second.list, {},
                    summary == summaries.end() ? nullptr : &summary->second};
}

// Takes the first match in snapshot order, so when one file was subscribed on two servers the
// earlier connection wins. The result points into `snapshot` and is valid only as long as it.
std::optional<LinkedSubscription> linked_subscription(const live::Snapshot& snapshot, const WatchLinks& links,
                                                      std::string_view path) {
    for (const live::ConnSnapshot& conn : snapshot.connections)
        for (const items::SubscriptionRow& sub : conn.subscriptions) {
            // Event subscriptions are passed over even if a link names them.
            if (sub.is_events != 0) continue;
            const auto link = links.find({conn.id, sub.sub_id});
            if (link != links.end() && link->second == path) return LinkedSubscription{&conn, &sub};
        }
    return std::nullopt;
}

// Prefers the server of the active view, then the first connected one in snapshot order. If the
// active view belongs to a disconnected server A while B is connected, the target is B. Null means
// that no server is connected.
const live::ConnSnapshot* watch_target(const live::Snapshot& snapshot, const state::ViewKey* active) {
    const std::string* id = active ? active->connection() : nullptr;
    // One test covers three misses: no active connection, an id not in the snapshot, and a server
    // that is not connected.
    if (const live::ConnSnapshot* row = id ? snapshot.connection(*id) : nullptr; row && row->is_connected) return row;
    for (const live::ConnSnapshot& row : snapshot.connections)
        if (row.is_connected) return &row;
    return nullptr;
}
namespace {

namespace icons = tessel_ui::icons;

constexpr float chips_margin_x = 12;
constexpr float chips_margin_y = 8;
constexpr float glyph_side = 12;
constexpr float spacing = 14;  // between every two items of the row, a chip's glyph and text too

}  // namespace

// Takes the full width and draws the divider inside the row's bottom edge, so rows stacked without
// spacing stay `list_row_height` apart. Rounding to a pixel centre keeps the one-unit line sharp.
tessel_ui::Rect list_row(tessel_ui::Ui& ui) {
    const tessel_ui::Response r = ui.allocate({ui.available_width(), list_row_height}, tessel_ui::Sense::Hover);
    const tessel_ui::Painter& p = ui.painter();
    p.hline(r.rect.min.x, r.rect.max.x, p.round_to_pixel_centre(r.rect.max.y - 0.5f),
            tessel_ui::Stroke{1, ui.colours().divider});
    return r.rect;
}

// Centres the text on the row's height: text 16 high in a row 28 high starts 6 below the top.
void paint_in_row(tessel_ui::Ui& ui, const tessel_ui::Galley& text, float x, const tessel_ui::Rect& row) {
    ui.painter().galley({x, row.min.y + (row.height() - text.size.y) / 2}, text, ui.colours().text);
}

// No width limit is passed here, so callers read `size.x` to place what stands beside the text;
// `one_line` is used where text must fit.
tessel_ui::GalleyRef laid_out(tessel_ui::Ui& ui, std::string_view text, tessel_ui::FontId font,
                             tessel_ui::Colour colour) {
    return ui.fonts().layout(tessel_ui::TextJob::simple(text, font, colour));
}

// The first chip needs no test, because a caller can only pass a list that was parsed.
std::vector<Chip> chips_of(const opc_core::watchlist::WatchList& list, const ::opc_ui::watch_list::Resolution* summary,
                           const tessel_ui::theme::Colours& palette) {
    std::vector<Chip> out{{icons::check_circle_2, palette.good, "YAML valid"}};
    if (!summary) {
        out.push_back({icons::info, palette.link, fmt::format("{} items, not opened on a server yet", list.items.size())});
        return out;
    }
    // One unresolved node is enough for the warning: 10 of 12 gives the triangle and "10 of 12
    // nodes resolve on" the server's name.
    const bool all_resolve = summary->unresolved.empty();
    out.push_back({all_resolve ? icons::check_circle_2 : icons::alert_triangle, all_resolve ? palette.good : palette.warn,
                   fmt::format("{} of {} nodes resolve on {}", summary->resolved_count, summary->item_count,
                               summary->connection_name)});
    if (summary->server_mismatch)
        out.push_back({icons::info, palette.link, fmt::format("made on another server: {}", *summary->server_mismatch)});
    return out;
}

void status_chips(tessel_ui::Ui& ui, const opc_core::watchlist::WatchList& list,
                  const ::opc_ui::watch_list::Resolution* summary) {
    const ImVec2 spacing_before = ui.spacing();
    ui.add_space(chips_margin_y);
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.set_spacing({spacing, 0});
        // The margin less the item spacing, 12 - 14 = -2: the spacing before the first glyph makes
        // up the difference and leaves it 12 from the edge.
        row.add_space(chips_margin_x - spacing);
        for (const Chip& chip : chips_of(list, summary, row.colours())) {
            const tessel_ui::Response square = row.allocate({glyph_side, glyph_side}, tessel_ui::Sense::Hover);
            row.painter().glyph(square.rect.centre(), tessel_ui::FontId{glyph_side, tessel_ui::FontFamily::Icons},
                                chip.glyph, chip.colour);
            tessel_ui::widgets::paint_text(row, chip.text, tessel_ui::FontId::proportional(12), row.colours().text_secondary);
        }
    });
    ui.add_space(chips_margin_y);
    ui.set_spacing(spacing_before);
}

}  // namespace opc_ui::watch_list

// The watch-list page: its header strip, and its body, top to bottom with no space between its
// parts: a file that did not parse shows why and its text; a parsed one its chips, its items, how
// it resolved and its text.
namespace opc_ui::watch_list {
namespace {

using tessel_ui::widgets::ButtonSpec;

constexpr float inset_left = 12;
constexpr float inset_right = 8;
constexpr float header_spacing = 8;
constexpr float path_room = 16;  // kept between the path and the buttons
constexpr float path_min_width = 40;

struct HeaderButtons {
    ButtonSpec subscribe;
    std::optional<ButtonSpec> open_items;  // only with a subscription made from the file
};

// Has to count the same gap that the row in `watch_header` sets, or the buttons would not end at
// the right inset. Widths of 100 and 90 give 198.
float buttons_width(tessel_ui::Ui& ui, const HeaderButtons& buttons) {
    float width = tessel_ui::widgets::button_width(ui, buttons.subscribe);
    if (buttons.open_items) width += header_spacing + tessel_ui::widgets::button_width(ui, *buttons.open_items);
    return width;
}

void parse_failure(tessel_ui::Ui& ui, std::string_view error) {
    views::framed_callout(ui,
                   views::CalloutSpec{ui.available_width(), views::CalloutKind::Error, ui.colours().bad,
                               "The file is not a valid watch list.", error, nullptr},
                   false);
}

// The subscription made from the file, else the server the summary was made on, when it is still
// there.
ItemsContext items_context(const ::opc_ui::watch_list::WatchDoc& doc, const live::Snapshot& snapshot,
                           const ::opc_ui::watch_list::WatchLinks& links, std::string_view path) {
    if (const auto linked = ::opc_ui::watch_list::linked_subscription(snapshot, links, path))
        return {linked->conn, linked->sub};
    // The summary's server may have left the snapshot. The pointer is then null and the items show
    // neither values nor "not resolved".
    if (doc.summary) return {snapshot.connection(doc.summary->connection), nullptr};
    return {};
}

}  // namespace

// Spacing is set to zero so the sections touch, and is put back at the end. The file's text is
// drawn whether or not it parsed, so a reader can compare it with the error.
void open_dialog(tessel_ui::Ui& ui, const ::opc_ui::watch_list::WatchDoc& doc, const live::Snapshot& snapshot,
                 const ::opc_ui::watch_list::WatchLinks& links, std::string_view path) {
    const ImVec2 spacing = ui.spacing();
    ui.set_spacing({0, 0});
    if (!doc.list) {
        parse_failure(ui, doc.error);
    } else {
        const opc_core::watchlist::WatchList& list = *doc.list;
        status_chips(ui, list, doc.summary);
        items_section(ui, list, items_context(doc, snapshot, links, path));
        // Both sections report on a resolution, so a file not yet opened on a server goes straight
        // from its items to its text.
        if (doc.summary) {
            resolve_section(ui, list, *doc.summary, snapshot.connection(doc.summary->connection));
            unresolved_section(ui, *doc.summary);
        }
    }
    file_section(ui, path, doc.text);
    ui.set_spacing(spacing);
}

std::string subscribe_label(const live::ConnSnapshot* target) {
    return target ? fmt::format("Subscribe on {}", target->name) : std::string("Subscribe");
}

// Widths are settled from the right: the buttons take what they need and the path gets the rest.
// In a strip 800 wide with 198 of buttons, the inner width is 780, the path may use 566 and ends
// by 578, and the buttons start at 594, which leaves the 16 of `path_room`. `snapshot`, `links`
// and `queue` must be set in the context; `target` may be null.
void watch_header(tessel_ui::Ui& ui, const ::opc_ui::watch_list::WatchDoc& doc, const WatchPageContext& context) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const tessel_ui::Rect strip =
        ui.allocate({ui.available_width(), header_height}, tessel_ui::Sense::Hover, "watch-header").rect;
    const tessel_ui::Painter& p = ui.painter();
    p.hline(strip.min.x, strip.max.x, p.round_to_pixel_centre(strip.max.y - 0.5f), tessel_ui::Stroke{1, c.border});

    const auto linked = ::opc_ui::watch_list::linked_subscription(*context.snapshot, *context.links, doc.path);
    const std::string label = subscribe_label(context.target);
    // Subscribing needs both a connected server and a parsed list; otherwise the button is shown
    // disabled.
    HeaderButtons buttons{ButtonSpec{.icon = icons::play, .label = label, .enabled = context.target != nullptr && doc.list != nullptr}, {}};
    if (linked) buttons.open_items = ButtonSpec{.icon = icons::panels_top_bottom, .label = "Open items"};
    const float right_width = buttons_width(ui, buttons);

    const float inner_width = strip.width() - inset_left - inset_right;
    // In a narrow strip the path still keeps 40, even if the buttons leave less.
    const float path_width = std::max(inner_width - right_width - path_room, path_min_width);
    const auto path = tessel_ui::widgets::one_line(ui.fonts(), doc.path, tessel_ui::FontId::monospace(12), c.text_muted,
                                                   path_width);
    p.galley({strip.min.x + inset_left, strip.centre().y - path->size.y / 2}, *path, c.text_muted);

    const float height = tessel_ui::widgets::button_layout(ui, buttons.subscribe).height;
    const float left = strip.max.x - inset_right - right_width;
    const tessel_ui::Rect area({left, strip.centre().y - height / 2},
                               {strip.max.x - inset_right, strip.centre().y + height / 2});
    ui.child(area, [&](tessel_ui::Ui& inner) {
        inner.horizontal([&](tessel_ui::Ui& row) {
            row.set_spacing({header_spacing, 0});
            // `enabled` is tested again after the click, so a disabled button queues nothing
            // however it was activated.
            if (tessel_ui::widgets::button(row, buttons.subscribe).clicked_or_activated() && buttons.subscribe.enabled)
                context.queue->push_back(action::OpenWatchListPath{std::string(doc.path)});
            // `linked` is set whenever `open_items` is, which the dereferences in the action rely
            // on.
            if (buttons.open_items && tessel_ui::widgets::button(row, *buttons.open_items).clicked_or_activated())
                context.queue->push_back(action::OpenView{state::ViewKey{state::ViewKey::Items{linked->conn->id, linked->sub->sub_id}}});
        });
    });
}

// The header is drawn outside the scroll area, so the path and buttons stay in view while the body
// moves.
void watch_page(tessel_ui::Ui& ui, const ::opc_ui::watch_list::WatchDoc& doc, const WatchPageContext& context) {
    const ImVec2 spacing_before = ui.spacing();
    ui.set_spacing({0, 0});
    watch_header(ui, doc, context);
    // The path is part of the id, so the bodies of two files do not share one scroll area id.
    const std::string id = fmt::format("watch-body-{}", doc.path);
    tessel_ui::widgets::scroll_area(ui, id.c_str(), [&](tessel_ui::Ui& body) {
        open_dialog(body, doc, *context.snapshot, *context.links, doc.path);
    });
    ui.set_spacing(spacing_before);
}

}  // namespace opc_ui::watch_list
