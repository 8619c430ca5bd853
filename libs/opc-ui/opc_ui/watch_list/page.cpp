// The watch-list page: its header strip, and its body, top to bottom with no space between its
// parts: a file that did not parse shows why and its text; a parsed one its chips, its items, how
// it resolved and its text.
#include <opc_ui/watch_list/page.hpp>

#include <opc_ui/views/callout.hpp>
#include <opc_ui/watch_list/file_section.hpp>
#include <opc_ui/watch_list/items_section.hpp>
#include <opc_ui/watch_list/page_parts.hpp>
#include <opc_ui/watch_list/resolve_sections.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::watch_list {
namespace {

namespace icons = tessel_ui::icons;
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
    if (doc.summary) return {snapshot.connection(doc.summary->connection), nullptr};
    return {};
}

}  // namespace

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

void watch_header(tessel_ui::Ui& ui, const ::opc_ui::watch_list::WatchDoc& doc, const WatchPageContext& context) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const tessel_ui::Rect strip =
        ui.allocate({ui.available_width(), header_height}, tessel_ui::Sense::Hover, "watch-header").rect;
    const tessel_ui::Painter& p = ui.painter();
    p.hline(strip.min.x, strip.max.x, p.round_to_pixel_centre(strip.max.y - 0.5f), tessel_ui::Stroke{1, c.border});

    const auto linked = ::opc_ui::watch_list::linked_subscription(*context.snapshot, *context.links, doc.path);
    const std::string label = subscribe_label(context.target);
    HeaderButtons buttons{ButtonSpec{.icon = icons::play, .label = label, .enabled = context.target != nullptr && doc.list != nullptr}, {}};
    if (linked) buttons.open_items = ButtonSpec{.icon = icons::panels_top_bottom, .label = "Open items"};
    const float right_width = buttons_width(ui, buttons);

    const float inner_width = strip.width() - inset_left - inset_right;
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
            if (tessel_ui::widgets::button(row, buttons.subscribe).clicked_or_activated() && buttons.subscribe.enabled)
                context.queue->push_back(action::OpenWatchListPath{std::string(doc.path)});
            if (buttons.open_items && tessel_ui::widgets::button(row, *buttons.open_items).clicked_or_activated())
                context.queue->push_back(action::OpenView{state::ViewKey{state::ViewKey::Items{linked->conn->id, linked->sub->sub_id}}});
        });
    });
}

void watch_page(tessel_ui::Ui& ui, const ::opc_ui::watch_list::WatchDoc& doc, const WatchPageContext& context) {
    const ImVec2 spacing_before = ui.spacing();
    ui.set_spacing({0, 0});
    watch_header(ui, doc, context);
    const std::string id = fmt::format("watch-body-{}", doc.path);
    tessel_ui::widgets::scroll_area(ui, id.c_str(), [&](tessel_ui::Ui& body) {
        open_dialog(body, doc, *context.snapshot, *context.links, doc.path);
    });
    ui.set_spacing(spacing_before);
}

}  // namespace opc_ui::watch_list
