/*
 * Turns what the browse cache knows of a node into a drawn row, the actions of its clicks and its
 * context menu. Tree and search rows take the same path: `browsed_node` looks the facts up,
 * `tree_face` or `hit_face` turns them into plain text, and `show_node_row` draws the row with its
 * id, selection and menu. Nothing is opened or expanded here; clicks and menu entries append to
 * the action list of the `RowContext`. `row_list` is independent of nodes and limits drawing to
 * the rows in view.
 */
#include <opc_ui/address_space/row_parts.hpp>

#include <opc_ui/address_space/flatten.hpp>
#include <opc_ui/node_page/references_pane.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/proto/tags.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace opc_ui::address_space {

namespace {

constexpr nodes::EngineClass object_class = nodes::EngineClass::Object;
constexpr nodes::EngineClass variable_class = nodes::EngineClass::Variable;
constexpr nodes::EngineClass method_class = nodes::EngineClass::Method;

}  // namespace

// Uses the same NodeId text as the menu's "Open" entry, so a row click and the menu build equal
// keys for one page.
state::ViewKey node_view_key(std::string_view conn, const opc_core::NodeId& node) {
    return state::ViewKey(state::ViewKey::Node{std::string(conn), opc_core::nodeid::text::node_id_text(node)});
}

std::string_view node_icon(const NodeSummary* browsed) {
    if (!browsed) return tessel_ui::icons::box;
    // `type_name` is optional and an unset one compares unequal, so an Object without a type name
    // falls through to the glyph of its class.
    if (browsed->node_class == object_class && browsed->type_name == "FolderType") return tessel_ui::icons::folder;
    return node_page::reference_class_glyph(browsed->node_class);
}

// The result points into the row's node index and is valid only while that index lives and keeps
// the entry. A missing index and an unknown node both give null.
const NodeSummary* browsed_node(const live::ConnSnapshot& row, const opc_core::NodeId& node) {
    if (!row.node_index || row.node_index->nodes.empty()) return nullptr;
    const auto found = row.node_index->nodes.find(node);
    return found == row.node_index->nodes.end() ? nullptr : &found->second;
}

tessel_ui::chrome::tree::TreeRowResponse show_node_row(tessel_ui::Ui& ui, const RowContext& ctx,
                                                       const opc_core::NodeId& node, const NodeSummary* browsed,
                                                       tessel_ui::chrome::tree::TreeRow& row, std::uint32_t place) {
    const state::ViewKey page = node_view_key(ctx.row.id, node);
    // The key holds the connection as well as the node, so the same NodeId on another server does
    // not show as selected.
    row.selected = ctx.active && *ctx.active == page;
    std::string id = "space:" + page.as<state::ViewKey::Node>()->node;
    // The third line of "ns=2;s=Pump" gets "space:ns=2;s=Pump#3"; place 1, which search rows get
    // by default, leaves the id bare.
    if (place > 1) id += "#" + std::to_string(place);
    row.id = id;
    const auto response = tessel_ui::chrome::tree::show(ui, row);
    // The menu hangs on the response of the row just drawn, so it has to come after `show`. Its
    // entries write to the same action list as the row's clicks.
    tessel_ui::popup::context_menu(ui, response.row, tessel_ui::popup::frame(ui.colours()),
                                   [&](tessel_ui::Ui& menu) { node_menu(menu, ctx.row, node, browsed, ctx.actions); });
    return response;
}

namespace {

namespace tree = tessel_ui::chrome::tree;

// Decides whether a node gets an expander. Methods never do, and Variables do only while
// properties are shown.
bool can_expand(const NodeSummary& node, bool show_properties) {
    if (node.node_class == method_class) return false;
    if (node.node_class == variable_class && !show_properties) return false;
    // Children not known yet count as possible children, since expanding is how the user asks for
    // them. Once they are known, an empty list makes the node a leaf.
    return node.children_known == 0 || !node.children.empty();
}

}  // namespace

TreeFace tree_face(const opc_core::NodeId& node, const NodeSummary* browsed, bool expanded, bool show_properties) {
    const tree::Expander open = expanded ? tree::Expander::Expanded : tree::Expander::Collapsed;
    // A node without facts still gets an expander, so a click on it asks for expansion instead of
    // opening a page. The start folder has a fixed name to show meanwhile; any other node shows
    // dots.
    if (!browsed) return {tessel_ui::icons::box, node == objects_folder() ? "Objects" : "...", {}, {}, open};
    TreeFace face{node_icon(browsed), browsed->label, {}, {}, tree::Expander::Leaf};
    if (!browsed->browse_name.empty() && browsed->browse_name != browsed->label) face.alternative = browsed->browse_name;
    // "loading" wins over the type name: an expanded folder reads "loading" until its children are
    // known, then "FolderType". A Variable gets no type note.
    if (expanded && browsed->children_known == 0) face.note = "loading";
    else if (browsed->type_name && browsed->node_class != variable_class) face.note = *browsed->type_name;
    if (can_expand(*browsed, show_properties)) face.expander = open;
    return face;
}

void tree_rows(tessel_ui::Ui& ui, const RowContext& ctx, std::span<const TreeRow> rows) {
    for (const TreeRow& line : rows) {
        // `line.node` is dereferenced unchecked, so the flattened lines must point at nodes that
        // outlive this call.
        const opc_core::NodeId& node = *line.node;
        const NodeSummary* browsed = browsed_node(ctx.row, node);
        // The key has no `place` in it, so a node shown on two lines is expanded or collapsed on
        // both at once.
        const bool expanded = ctx.expanded.contains(std::pair(ctx.row.id, node));
        const TreeFace face = tree_face(node, browsed, expanded, ctx.show_properties);
        // Declared outside the `if` below because `row.parts` is a span that merely points at it;
        // it must last until the row is drawn. Its text in turn views `face.note`.
        tree::TreePart note_part{tree::PartKind::Muted, {}, face.note ? std::string_view(*face.note) : "", {}};
        tree::TreeRow row;
        row.icon = face.icon;
        row.label = face.label;
        if (face.alternative) row.hint = *face.alternative;
        if (face.note) row.parts = std::span(&note_part, 1);
        row.depth = line.depth;
        row.expander = face.expander;
        const auto response = show_node_row(ui, ctx, node, browsed, row, line.place);
        if (!response.row.clicked_or_activated()) continue;
        // The expander picks the action, so what the user sees and what a click does cannot
        // differ: a leaf opens its page, anything else toggles.
        if (face.expander != tree::Expander::Leaf) ctx.actions.push_back(action::ToggleBrowseNode{node, ctx.row.id});
        else ctx.actions.push_back(action::OpenView{node_view_key(ctx.row.id, node)});
    }
}

HitFace hit_face(const NodeSummary& browsed) {
    HitFace face;
    if (!browsed.browse_name.empty() && browsed.browse_name != browsed.label) face.alternative = browsed.browse_name;
    if (browsed.path) {
        const std::vector<items::PathStep>& path = *browsed.path;
        // For the steps Objects, Plant, Pump the size is 3 and index 1 gives "Plant". A path of
        // one step has no parent, and a step without a name leaves the parent unset.
        if (path.size() >= 2 && path[path.size() - 2].name) face.parent = *path[path.size() - 2].name;
        face.path = browse_path_text(path);
    }
    return face;
}

void search_rows(tessel_ui::Ui& ui, const RowContext& ctx, std::span<const opc_core::NodeId> hits,
                 std::string_view query) {
    for (const opc_core::NodeId& node : hits) {
        const NodeSummary* browsed = browsed_node(ctx.row, node);
        // Hits are bare NodeIds, found earlier than they are drawn, and without facts there is no
        // label to show.
        if (!browsed) continue;
        const HitFace face = hit_face(*browsed);
        // Must outlive `show_node_row`, as the row's span refers to it and its text views
        // `face.parent`.
        tree::TreePart parent_part{tree::PartKind::Muted, {}, face.parent ? std::string_view(*face.parent) : "", {}};
        tree::TreeRow row;
        row.icon = node_icon(browsed);
        row.label = browsed->label;
        if (face.alternative) row.hint = *face.alternative;
        if (face.parent) row.parts = std::span(&parent_part, 1);
        row.query = query;
        const auto response = show_node_row(ui, ctx, node, browsed, row);
        if (face.path) tessel_ui::chrome::tooltip(response.row, *face.path, tessel_ui::chrome::TooltipPlacement::right());
        if (response.row.clicked_or_activated()) ctx.actions.push_back(action::OpenView{node_view_key(ctx.row.id, node)});
    }
}

RowRange rows_in_view(float pitch, std::size_t count, float from, float to) {
    // The negated comparisons also reject NaN, which would pass a plain `pitch <= 0` test. This
    // keeps the division below from a zero pitch.
    if (!(pitch > 0) || !(to > from) || count == 0) return {};
    const double first = std::floor(std::max(0.0, double(from)) / pitch);
    const double end = std::ceil(std::max(0.0, double(to)) / pitch);
    const std::size_t a = std::min(count, std::size_t(first));
    return {a, std::max(a, std::min(count, std::size_t(end)))};
}

void row_list(tessel_ui::Ui& ui, const char* id, float row_height, float gap, std::size_t count, float max_height,
              const std::function<void(tessel_ui::Ui&, RowRange)>& rows) {
    const float pitch = row_height + gap;
    const float height = std::max(0.0f, std::min(float(double(count) * pitch), max_height));
    const tessel_ui::Rect area = ui.allocate({ui.available_width(), height}, tessel_ui::Sense::Hover).rect;
    if (height <= 0) return;
    ui.child(area, ui.make_id(id), [&](tessel_ui::Ui& frame) {
        tessel_ui::widgets::scroll_area(frame, id, [&](tessel_ui::Ui& body) {
            // Takes the height of the whole list, drawn or not, so that the scroll area has the
            // full content to scroll over.
            const tessel_ui::Rect list =
                body.allocate({body.available_width(), float(double(count) * pitch)}, tessel_ui::Sense::Hover).rect;
            // The list's top moves up as the user scrolls while the clip stays, so the difference
            // between them is the offset into the list.
            const tessel_ui::Rect clip = body.clip_rect();
            const RowRange range = rows_in_view(pitch, count, clip.min.y - list.min.y, clip.max.y - list.min.y);
            if (range.end == range.first) return;
            // With a pitch of 24, the range {3, 6} sits from 72 to 144 below the list's top,
            // exactly where those rows would be if all were drawn.
            const tessel_ui::Rect shown({list.min.x, list.min.y + float(double(range.first) * pitch)},
                                        {list.max.x, list.min.y + float(double(range.end) * pitch)});
            body.child(shown, body.make_id(std::uint64_t(range.first)), [&](tessel_ui::Ui& cells) {
                // The vertical spacing has to equal `gap`, or the rows drift from the pitch that
                // the range was computed with.
                cells.set_spacing({0, gap});
                rows(cells, range);
            });
        });
    });
}

// --- The context menu of a row

namespace {

namespace icons = tessel_ui::icons;
using subscriptions::MenuEntry;

// What the entries carry, worked out once per menu.
struct Target {
    // The two references borrow from the arguments of `node_menu_entries`, so a `Target` must not
    // outlive that call; the texts are its own.
    const std::string& conn;
    const opc_core::NodeId& node;
    std::string ns_text;  // the page's key, the history's node and the dispatcher's parse all take this form
    std::string caption;
};

// "Add to {}" for each subscription that can take a data item now: live, and not the events one.
void subscription_entries(const live::ConnSnapshot& row, const Target& t, std::vector<MenuEntry>& out) {
    for (const items::SubscriptionRow& sub : row.subscriptions) {
        if (sub.live == 0 || sub.is_events != 0) continue;
        const std::string& name = proto::subscription_title(sub);
        // Titles may repeat, so the action carries `sub_id`, which tells two subscriptions of one
        // name apart.
        out.push_back({icons::plus, fmt::format("Add to {}", name),
                       action::AddNodeToSubscription{sub.sub_id, t.conn, t.ns_text, t.caption}});
    }
}

void variable_entries(const live::ConnSnapshot& row, const Target& t, std::vector<MenuEntry>& out) {
    subscription_entries(row, t, out);
    out.push_back({icons::plus, "New subscription\u2026", action::OpenNewSubscriptionDialog{t.conn, {t.node}}});
    out.push_back({icons::tag, "Add tag\u2026", action::AddProjectTag{t.node, t.conn, t.caption}});
    // The row's history flag: the engine reads history exactly while the session is up.
    if (row.is_connected)
        out.push_back({icons::rotate_ccw_clock, "History", action::OpenHistory{t.conn, t.ns_text}});
}

void copy_entries(const live::ConnSnapshot& row, const Target& t, const NodeSummary* browsed,
                  std::vector<MenuEntry>& out) {
    const auto namespaces = live::namespaces_of(row);
    // Points into the cached facts without a copy; null stands for both an unknown node and one
    // whose path is not known.
    const std::vector<items::PathStep>* path = browsed && browsed->path ? &*browsed->path : nullptr;
    // The final `true` is the separator. It sits here because the groups above vary in length,
    // while this entry is present in every menu.
    out.push_back({icons::copy, "Copy NodeId", action::CopyText{"NodeId", t.ns_text}, true});
    out.push_back({icons::copy, "Copy as nsu=",
                   action::CopyText{"NodeId (Namespace URI)",
                                    node_id_in_notation(namespaces, t.node, nullptr, proto::Notation::Uri)}});
    out.push_back({icons::copy, "Copy browse path",
                   action::CopyText{"Browse path", node_id_in_notation(namespaces, t.node, path, proto::Notation::Path)}});
}

}  // namespace

std::string node_menu_caption(const opc_core::NodeId& node, const NodeSummary* browsed) {
    return browsed ? browsed->label : opc_core::nodeid::text::node_id_text(node);
}

// A Variable on a connected row with one live data subscription gets 8 entries: "Open", one "Add
// to", "New subscription…", "Add tag…", "History" and three copies. Without the session and the
// subscription, 6 remain.
std::vector<MenuEntry> node_menu_entries(const live::ConnSnapshot& row, const opc_core::NodeId& node,
                                         const NodeSummary* browsed) {
    const Target t{row.id, node, opc_core::nodeid::text::node_id_text(node), node_menu_caption(node, browsed)};
    const action::OpenView open_page{state::ViewKey(state::ViewKey::Node{t.conn, t.ns_text})};
    std::vector<MenuEntry> out;
    out.push_back({icons::arrow_up_right, "Open", open_page});
    // The node page carries the method call, so "Call…" opens the same page as "Open".
    if (browsed && browsed->node_class == method_class && row.guard != live::Guard::ReadOnly)
        out.push_back({icons::function_square, "Call\u2026", open_page});
    if (browsed && browsed->node_class == variable_class) variable_entries(row, t, out);
    copy_entries(row, t, browsed, out);
    return out;
}

void node_menu(tessel_ui::Ui& ui, const live::ConnSnapshot& row, const opc_core::NodeId& node,
               const NodeSummary* browsed, std::vector<action::UiAction>& actions) {
    tessel_ui::widgets::caption(ui, node_menu_caption(node, browsed));
    // A row's id comes from its label, and two subscriptions may share a name: each entry gets an id
    // scope of its own, or a click on the second "Add to" of one name would reach neither.
    std::vector<MenuEntry> entries = node_menu_entries(row, node, browsed);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const tessel_ui::IdScope scope(static_cast<int>(i));
        // Passed one at a time so that the scope covers a single entry. `entries[i]` is moved from
        // and not read again.
        subscriptions::show_menu_entries(ui, {std::move(entries[i])}, actions);
    }
}

}  // namespace opc_ui::address_space
