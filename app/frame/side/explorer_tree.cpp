/*
 * Draws the tree from data borrowed for one frame and turns clicks into intents; it changes no
 * expansion state itself. Each site row draws its connection rows, and each open connection hands
 * over to its plug-in for the rows below. Whether a row is open is worked out every frame from the
 * search text and the caller's expanded set, so a toggle shows once the caller has applied the
 * intent. Node ids tie the rows, their menus and that set together.
 */
#include "frame/side/explorer_tree.hpp"

#include "app_helpers/colour.hpp"
#include "frame/menus.hpp"

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/popup.hpp>

#include <string>

namespace halvex::frame {

namespace icons = tessel_ui::icons;
namespace tree = tessel_ui::chrome::tree;
using tessel_ui::Colour;

namespace {

using tree::PartKind;


// Attaches one menu body to two triggers, the row's context menu and its "more" button, so both
// offer the same entries. The second is skipped when the row has no such button.
void menus(tessel_ui::Ui& ui, const tree::TreeRowResponse& row, const tessel_ui::popup::Body& body) {
    const auto frame = tessel_ui::popup::frame(ui.colours());
    tessel_ui::popup::context_menu(ui, row.row, frame, body);
    if (row.more) tessel_ui::popup::menu_below(ui, *row.more, tessel_ui::popup::menu_gap, frame, body);
}

// Whether this click is the release that ends a double-click: the row remembers the second press
// until the button comes up.
bool ends_double_click(tessel_ui::Ui& ui, const tessel_ui::Response& row) {
    tessel_ui::Memory& memory = ui.ctx().memory();
    // The key derives from the row's own id, so rows do not share the mark.
    const tessel_ui::Id second_press = tessel_ui::Id(row.id).with("second-press");
    if (row.double_clicked) memory.put(second_press, true);
    // Read before the mark is cleared below: when the release arrives the button is already up,
    // and clearing first would lose the answer.
    const bool ends = row.clicked && memory.contains(second_press);
    // Runs in frames without a click too, so a second press released elsewhere leaves no mark
    // behind for a later single click.
    if (!row.pressed) memory.remove(second_press);
    return ends;
}

void fixed_rows(tessel_ui::Ui& ui, const ExplorerInput& in, Intents& out) {
    if (tags_row(ui, in.tag_count, in.active)) out.push_back(intent::OpenTab{TabKey::make("tags")});

    const tree::TreePart paste[] = {{PartKind::Muted, {}, "paste hex", {}}};
    tree::TreeRow decoder;
    decoder.icon = icons::binary;
    decoder.label = "Decoder";
    decoder.parts = paste;
    decoder.selected = is_plain_tab(in.active, "decoder");
    if (tree::show(ui, decoder).row.clicked_or_activated()) out.push_back(intent::OpenTab{TabKey::make("decoder")});
}

// Lists the matching project tags under a "Tags" heading with their count. The heading's response
// is dropped, so it stays expanded and clicking it does nothing.
void tag_rows(tessel_ui::Ui& ui, const ExplorerInput& in, Intents& out) {
    const std::string count = std::to_string(in.hits.size());
    const tree::TreePart header_parts[] = {{PartKind::Muted, {}, count, {}}};
    tree::TreeRow header;
    header.icon = icons::tag;
    header.label = "Tags";
    header.parts = header_parts;
    header.expander = tree::Expander::Expanded;
    tree::show(ui, header);
    for (const auto& hit : in.hits) {
        const tree::TreePart detail[] = {{PartKind::Muted, {}, hit.detail, {}}};
        tree::TreeRow row;
        row.icon = icons::tag;
        row.label = hit.label;
        row.mono = true;
        row.query = in.query;
        row.parts = detail;
        row.depth = 1;
        if (tree::show(ui, row).row.clicked_or_activated()) out.push_back(intent::OpenTags{hit.id});
    }
}

// Draws one connection, its menus and, when open, its plug-in's rows. A connection that no plug-in
// lists draws nothing; past that check both `index` and `plugin` are usable.
void connection_row(tessel_ui::Ui& ui, const ExplorerInput& in, const ConnectionSummary& connection, Intents& out) {
    const Registry& registry = *in.registry;
    const auto index = registry.index_of_connection(connection.id);
    Protocol* plugin = index ? registry.plugin(*index) : nullptr;
    if (!plugin) return;
    const std::string node = connection_node(connection.id);
    // An unset `expanded` function counts as collapsed; calling it unset would throw.
    const ConnectionRowState state =
        connection_row_state(registry, connection, in.query, in.expanded && in.expanded(node));
    // The marks and the link text borrow from these notices, so the vector has to outlive the
    // drawing of the row and the link's click below.
    const std::vector<ConnectionNotice> notices = plugin->connection_notices(connection.id);
    const NoticeMarks marks = notice_marks(notices, ui.colours());
    const std::string_view code = protocol_code(connection.kind);

    tree::TreeRow row;
    row.icon_kind = tree::RowIcon::LetterTile;
    row.icon_colour = Colour::argb(parse_hex_colour(connection.color));
    row.icon = connection.initials;
    row.label = connection.name;
    row.medium = true;
    row.query = in.query;
    row.hint = code;
    row.parts = marks.parts;
    row.link = marks.link_text;
    // An unconnected row gets no expander, since there are no plug-in rows to unfold.
    row.expander = !state.expandable ? tree::Expander::Leaf
                   : state.open     ? tree::Expander::Expanded
                                    : tree::Expander::Collapsed;
    row.depth = 1;
    row.more = true;
    row.id = node;  // the menus stay with this connection when rows above come or go
    const tree::TreeRowResponse response = tree::show(ui, row);

    // Opening the page does not depend on the connection's state, and comes on top of what the
    // click below does.
    if (response.row.double_clicked) out.push_back(intent::OpenConnection{connection.id});
    // The release of a double-click's second press explains nothing: the page is opening.
    const bool second_release = ends_double_click(ui, response.row);
    // A click on an unconnected row explains itself with a toast, and on a connected one toggles
    // the node. When the search matches the connection's items, the click does nothing, because
    // the match holds the row open whatever the expanded set says. In a double-click on an
    // unconnected row the first release still raises the toast; the second does not.
    if (response.row.clicked_or_activated()) {
        if (!state.expandable && !second_release)
            out.push_back(intent::Toast{connection.name + " is not connected", "Double-click it, or ⋯ → Connect",
                                        std::string(icons::unplug), Tone::Muted});
        else if (state.expandable && !state.matches)
            out.push_back(intent::ToggleExpanded{node});
    }
    if (!state.expandable)
        tessel_ui::chrome::tooltip(response.row, "Not connected: double-click or ⋯ → Connect",
                                   tessel_ui::chrome::TooltipPlacement::right());
    // The link index is set just for a notice that has a command, so reading `command` here is
    // valid once `marks.link` is set.
    if (response.link && response.link->clicked_or_activated() && marks.link)
        out.push_back(intent::RunCommand{*notices[*marks.link].command, *index});
    // The menu needs the plug-in context, so without one the row has no menus.
    if (in.ctx)
        menus(ui, response, [&](tessel_ui::Ui& menu) {
            connection_menu(menu, registry, *in.ctx, in.sites, connection.id, connection.name, out);
        });

    // Items that match the search are drawn filtered. A connection that is expanded but shown for
    // another reason, such as its name, keeps its full list of rows even while searching.
    if (state.open && in.ctx) {
        if (state.matches) plugin->explorer_rows_filtered(*in.ctx, connection.id, in.query, ui);
        else plugin->explorer_rows(*in.ctx, connection.id, ui);
    }
}

// Draws a site and, when open, its connections. The count is that of the connections in the group,
// so during a search it counts those that passed: 2 of 5 shows "2".
void site_rows(tessel_ui::Ui& ui, const ExplorerInput& in, const SiteGroup& group, Intents& out) {
    const std::string node = site_node(group.site);
    const bool open = site_open(in.query, in.expanded && in.expanded(node));
    const std::string count = std::to_string(group.connections.size());
    const tree::TreePart parts[] = {{PartKind::Muted, {}, count, {}}};
    tree::TreeRow row;
    row.icon = open ? icons::folder_open : icons::folder;
    row.label = group.name;
    row.query = in.query;
    row.parts = parts;
    row.expander = open ? tree::Expander::Expanded : tree::Expander::Collapsed;
    row.more = true;
    row.id = node;  // the menus stay with this site when rows above come or go
    const tree::TreeRowResponse response = tree::show(ui, row);
    // While searching every site is held open, so a toggle would have no visible effect until the
    // search was cleared; the click is ignored instead.
    if (response.row.clicked_or_activated() && in.query.empty()) out.push_back(intent::ToggleExpanded{node});
    // Decided from all the registry's connections and not from the group, which a search may have
    // thinned out: a site that looks nearly empty may still hold others.
    const bool deletable = site_deletable(in.registry->connections(), in.sites, group.site);
    menus(ui, response, [&](tessel_ui::Ui& menu) { site_menu(menu, group, deletable, out); });
    if (open)
        for (const auto& connection : group.connections) connection_row(ui, in, connection, out);
}

// Ends a search with the way on to the palette, preceded by a "no matches" row when neither a tag
// nor a site was found.
void closing_rows(tessel_ui::Ui& ui, const ExplorerInput& in, Intents& out) {
    // Trimmed but not case-folded, so the palette receives the user's own spelling: "  Pumpe "
    // goes over as "Pumpe", although the tree searched for "pumpe".
    const std::string typed(hvx_core::unicode::trim(in.typed));
    if (in.hits.empty() && in.groups.empty()) tree::no_matches(ui, typed);
    const tree::TreePart key[] = {{PartKind::MutedMono, {}, "Ctrl K", {}}};
    tree::TreeRow row;
    row.icon = icons::search;
    row.label = "Search registers, nodes and topics in the palette";
    row.parts = key;
    if (tree::show(ui, row).row.clicked_or_activated()) out.push_back(intent::OpenPalette{typed});
}

}  // namespace

// The prefix keeps sites and connections apart in the one expanded set: site "7" is "s:7",
// connection "7" is "c:7".
std::string site_node(std::string_view site_id) { return "s:" + std::string(site_id); }

std::string connection_node(std::string_view connection_id) { return "c:" + std::string(connection_id); }

// With no active tab this is false, so neither fixed row shows as selected.
bool is_plain_tab(const TabKey* active, std::string_view kind) {
    return active && active->kind == kind && !active->target && !active->protocol;
}

bool tags_row(tessel_ui::Ui& ui, std::string_view tag_count, const TabKey* active) {
    const tree::TreePart count[] = {{PartKind::MutedMono, {}, tag_count, {}}};
    tree::TreeRow tags;
    tags.icon = icons::tag;
    tags.label = "Tags";
    tags.parts = count;
    tags.selected = is_plain_tab(active, "tags");
    return tree::show(ui, tags).row.clicked_or_activated();
}

// Splits the notices into one link and a run of marks. For a command notice, a labelled warning
// and a second command notice, the link is index 0, the warning gives one mark, and the second
// command gives neither link nor mark.
NoticeMarks notice_marks(std::span<const ConnectionNotice> notices, const tessel_ui::theme::Colours& c) {
    NoticeMarks out;
    for (std::size_t i = 0; i < notices.size(); ++i) {
        const ConnectionNotice& n = notices[i];
        if (n.command) {
            if (!out.link) {
                out.link = i;
                // The views point into the caller's notice, not into the loop's own data, so they
                // stay valid after the return for as long as the notices do.
                out.link_text = n.label ? std::string_view(*n.label) : std::string_view(n.text);
            }
            continue;
        }
        const std::string_view tag = n.label ? std::string_view(*n.label) : std::string_view();
        // The tone picks the mark and its colour. For warning, bad and neutral notices a label
        // changes the kind of part and goes along as its text; good notices show just their icon,
        // and the two lit tones a dot without icon or label.
        switch (n.level) {
            case Tone::Good: out.parts.push_back({PartKind::Glyph, c.good, n.icon, {}}); break;
            case Tone::Warning:
                if (n.label) out.parts.push_back({PartKind::WarnGlyph, {}, n.icon, tag});
                else out.parts.push_back({PartKind::Glyph, c.warn, n.icon, {}});
                break;
            case Tone::Bad:
                if (n.label) out.parts.push_back({PartKind::BadGlyph, {}, n.icon, tag});
                else out.parts.push_back({PartKind::Glyph, c.bad, n.icon, {}});
                break;
            case Tone::Lit: out.parts.push_back({PartKind::Dot, c.good, {}, {}}); break;
            case Tone::LitOther: out.parts.push_back({PartKind::Dot, Colour::argb(notice_dot_colour), {}, {}}); break;
            default:  // neutral
                if (n.label) out.parts.push_back({PartKind::Muted, {}, tag, {}});
                else out.parts.push_back({PartKind::Glyph, c.text_muted, n.icon, {}});
                break;
        }
    }
    return out;
}

// Works out the state in order, each step resting on the one before. Take a connected, collapsed
// node and the query "pump": if the plug-in finds a match, `matches` and `open` are both true;
// once the query is cleared, `open` falls back to false because the expanded set was never
// touched.
ConnectionRowState connection_row_state(const Registry& registry, const ConnectionSummary& connection,
                                        std::string_view query, bool node_expanded) {
    ConnectionRowState state;
    Protocol* plugin = registry.by_connection(connection.id);
    if (!plugin) return state;
    state.expandable = connection.up() || plugin->has_connection(connection.id);
    // The order of the tests keeps the plug-in from being asked about an empty search or a
    // connection that is not open.
    state.matches = !query.empty() && state.expandable && plugin->connection_matches(connection.id, query);
    state.open = state.expandable && (state.matches || node_expanded);
    return state;
}

void explorer_tree(tessel_ui::Ui& ui, const ExplorerInput& in, Intents& out) {
    ui.set_spacing({0, 0});
    ui.add_space(2);
    // A search without tag hits shows neither the fixed rows nor an empty "Tags" heading.
    if (in.query.empty()) fixed_rows(ui, in, out);
    else if (!in.hits.empty()) tag_rows(ui, in, out);
    // The site and connection rows dereference the registry without a check of their own, so this
    // guard has to stay.
    if (in.registry)
        for (const auto& group : in.groups) site_rows(ui, in, group, out);
    if (!in.query.empty()) closing_rows(ui, in, out);
    ui.add_space(12);
}

}  // namespace halvex::frame
