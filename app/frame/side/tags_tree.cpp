/*
 * Groups the project's tags by connection and draws them as a tree whose clicks become intents.
 * The grouping step asks the registry for names, address texts and whether a source view exists,
 * and stores the answers in plain rows. The drawing step walks those rows under the root row and
 * goes back to the registry only for the colour mark. The registry pointer in the input must
 * therefore be set whenever a group has rows, while the selection may be null.
 */
#include "frame/side/tags_tree.hpp"

#include "app_helpers/colour.hpp"

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <algorithm>
#include <variant>

namespace halvex::frame {

namespace icons = tessel_ui::icons;
namespace tree = tessel_ui::chrome::tree;
namespace widgets = tessel_ui::widgets;
using tessel_ui::Colour;
using tessel_ui::Ui;

namespace {


void tag_row(Ui& ui, const TagsTreeInput& in, const TagTreeRow& tag, Intents& out) {
    const std::string number = tag.number ? std::to_string(*tag.number) : std::string();
    const std::optional<Colour> mark = tag_mark(*in.registry, tag.connection);
    const tree::TreePart badge[] = {{mark ? tree::PartKind::Swatch : tree::PartKind::Muted, mark.value_or(Colour{}), number, {}}};
    // The "tag:" prefix keeps a tag's id from ever equaling the root row's "tags-root".
    const std::string id = "tag:" + tag.tag;
    tree::TreeRow row;
    row.icon = icons::file_json;
    row.label = tag.label;
    row.selected = tag_row_selected(tag, in.selection);
    // A tag with neither connection nor number gets no part at all, instead of an empty muted one.
    if (mark || !number.empty()) row.parts = badge;
    row.id = id;
    const tree::TreeRowResponse r = tree::show(ui, row);
    if (!tag.hover.empty()) tessel_ui::chrome::tooltip(r.row, tag.hover, tessel_ui::chrome::TooltipPlacement::right());
    if (!r.row.clicked_or_activated()) return;
    if (tag.has_source) out.push_back(intent::OpenTagSource{tag.tag});
    else out.push_back(intent::OpenTags{tag.tag});
}

}  // namespace

std::vector<TagGroup> tag_groups(const Registry& registry, std::span<const project::ProjectTag> tags) {
    // A vector searched linearly, not a map, because the groups must keep the order in which their
    // first tag came. The key is the connection's id, so two connections with the same name stay
    // separate groups.
    std::vector<std::pair<std::string, TagGroup>> by_connection;
    for (const project::ProjectTag& tag : tags) {
        auto group = std::find_if(by_connection.begin(), by_connection.end(),
                                  [&](const auto& g) { return g.first == tag.connection; });
        if (group == by_connection.end()) {
            const ConnectionSummary* summary =
                registry.index_of_connection(tag.connection) ? registry.summary(tag.connection) : nullptr;
            // Inserting may reallocate the vector, so the iterator is taken again from the
            // insert's result before the row is added.
            group = by_connection.insert(by_connection.end(),
                                         {tag.connection, TagGroup{summary ? summary->name : tag.connection, {}}});
        }
        TagTreeRow row;
        row.tag = tag.id;
        // Left unset for an empty id, which tag_mark reads as no connection and so draws no colour
        // mark.
        if (!tag.connection.empty()) row.connection = tag.connection;
        row.address = tag.address;
        row.label = tag.label;
        row.hover = tag.id;
        if (Protocol* plugin = registry.by_connection(tag.connection)) {
            if (const std::string address = plugin->address_text(tag); !address.empty()) row.hover += " · " + address;
            // Only the presence of a description counts here; it later decides between opening the
            // source and opening the tags page.
            row.has_source = plugin->describe_address(tag).has_value();
        }
        group->second.rows.push_back(std::move(row));
    }
    std::vector<TagGroup> out;
    out.reserve(by_connection.size());
    for (auto& [connection, group] : by_connection) out.push_back(std::move(group));
    return out;
}

std::optional<Colour> tag_mark(const Registry& registry, const std::optional<std::string>& connection) {
    if (!connection) return std::nullopt;
    const ConnectionSummary* summary = registry.index_of_connection(*connection) ? registry.summary(*connection) : nullptr;
    return Colour::argb(summary ? parse_hex_colour(summary->color) : default_colour);
}

bool tag_row_selected(const TagTreeRow& row, const TagSelection* selection) {
    // Null for every other kind of address, so such rows never match a selection.
    const auto* topic = std::get_if<project::MqttAddress>(&row.address);
    // Two unset numbers compare equal, but an unset number does not match 5.
    return topic && selection && *topic == selection->topic && row.number == selection->number;
}

void tags_tree(Ui& ui, const TagsTreeInput& in, Intents& out) {
    ui.set_spacing({0, 0});
    widgets::section_header(ui, "Tags", "1", true);
    const tree::TreePart count[] = {{tree::PartKind::Muted, {}, in.count, {}}};
    tree::TreeRow root;
    root.icon = icons::tag;
    root.label = in.title;
    root.parts = count;
    root.selected = in.selected;
    root.id = "tags-root";
    if (tree::show(ui, root).row.clicked_or_activated()) out.push_back(intent::OpenTab{TabKey::make("tags")});
    for (const TagGroup& group : in.groups) {
        widgets::section_header(ui, group.heading, std::to_string(group.rows.size()), false);
        for (const TagTreeRow& tag : group.rows) tag_row(ui, in, tag, out);
    }
}

}  // namespace halvex::frame
