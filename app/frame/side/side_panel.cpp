/*
 * Draws the section of the side panel that `side_content` is asked for, from what the plug-ins
 * report in that same frame. `place_actions`, `document_groups` and `recordings_section` pair each
 * item with its plug-in's index in the registry, and that index travels on into the `Navigate` or
 * `RunCommand` a click raises. The sections drawn here share one shape: gather the data, draw
 * `side::header`, fill a scroll area, then pass the collected intents on with `side::append`. They
 * read `in.registry` unchecked, relying on the test in `side_content`.
 */
#include "frame/side/side_panel.hpp"

#include "frame/side/explorer_tree.hpp"
#include "frame/side/search.hpp"
#include "frame/side/side_lists.hpp"
#include "frame/side/tags_tree.hpp"
#include "fmt/display.hpp"

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/icon_button.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <algorithm>

namespace halvex::frame {

namespace icons = tessel_ui::icons;
namespace tree = tessel_ui::chrome::tree;
namespace widgets = tessel_ui::widgets;
using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

namespace {

constexpr float header_height = 36;
constexpr float header_button = 28;

// A text laid out at the next place of a header's row, centred on the row's centre line as the
// header's title is (a slot as tall as the row's buttons, so the row's alignment cannot move it).
void row_text(Ui& row, std::string_view text, FontId font, Colour colour) {
    // Text 14 points high starts 7 points below the top of its 28-point slot, which puts both
    // centres on one line.
    const auto galley = row.fonts().layout(TextJob::simple(text, font, colour));
    const auto r = row.allocate({galley->size.x, header_button}, tessel_ui::Sense::Hover);
    row.painter().galley_in({r.rect.min.x, r.rect.centre().y - galley->size.y / 2}, *galley, colour);
}

void subtitle(Ui& ui, std::string_view text) { tree::detail_line(ui, tree::DetailLine{text, std::nullopt, false, false}); }

// Group rows are always drawn expanded and their response is ignored, so a group cannot be folded;
// only the document rows react to clicks.
void documents_tree(Ui& ui, const SideInput& in, std::span<const DocumentGroup> groups, Intents& out) {
    ui.set_spacing({0, 0});
    for (const auto& [label, documents] : groups) {
        const std::string n = std::to_string(documents.size());
        // `group.parts` refers to this array, so the array and `n` must live until `tree::show`
        // has drawn the row.
        const tree::TreePart group_count[] = {{tree::PartKind::Muted, {}, n, {}}};
        tree::TreeRow group;
        group.icon = icons::folder_open;
        group.label = label;
        group.parts = group_count;
        group.expander = tree::Expander::Expanded;
        tree::show(ui, group);
        for (const auto& [plugin, document] : documents) {
            const tree::TreePart note[] = {{tree::PartKind::Muted, {}, document.note, {}}};
            tree::TreeRow row;
            row.icon = icons::file_text;
            row.label = document.title;
            // A document without a note gets no part at all, instead of an empty one.
            row.parts = document.note.empty() ? std::span<const tree::TreePart>() : std::span(note);
            row.depth = 1;
            // Only a target that opens a tab can match the active tab; rows with another kind of
            // target are never marked as selected.
            if (const auto* tab = std::get_if<halvex::OpenTab>(&document.target))
                row.selected = in.active && TabKey::matches(in.active, tab->key);
            if (tree::show(ui, row).row.clicked_or_activated()) out.push_back(intent::Navigate{plugin, document.target});
        }
    }
}

// Needs `in.project` as well as the registry; `side_content` skips this section when there is no
// project.
void project_section(Ui& ui, const SideInput& in, Intents& out) {
    Intents own;
    const auto actions = place_actions(*in.registry, SideSection::Project, std::nullopt);
    side::header(ui, "Project", [&](Ui& row) {
        // The row fills from the right, so "New project" ends up at the far right, "Open a
        // project" to its left, and the plug-ins' actions further left.
        if (widgets::icon_button(row, icons::plus, "New project", header_button).clicked_or_activated())
            own.push_back(intent::NewProject{});
        if (widgets::icon_button(row, icons::folder_open, "Open a project… (Ctrl O)", header_button).clicked_or_activated())
            own.push_back(intent::OpenProject{});
        side::action_buttons(row, actions, own);
    });
    subtitle(ui, project_subtitle(*in.project, in.home));
    ui.add_space(4);
    // The tree's root is the project file, as the tags page's tab names it, with all its tags.
    const std::string file = in.project->file_name();
    const std::string count = tag_count_text(*in.registry, in.project->tags);
    const auto documents = document_groups(*in.registry);
    const auto tags = tag_groups(*in.registry, in.project->tags);
    TagsTreeInput tree;
    tree.title = file;
    tree.count = count;
    tree.selected = is_plain_tab(in.active, "tags");
    tree.groups = tags;
    tree.registry = in.registry;
    // Documents and tags share one scroll area, so they move together as a single tree with the
    // documents on top.
    widgets::scroll_area(ui, "project-tree", [&](Ui& body) {
        documents_tree(body, in, documents, own);
        tags_tree(body, tree, own);
        body.add_space(12);
    });
    side::append(out, own);
}

// `own` receives only the header's actions here: the plug-ins draw their bodies with the context
// and the `Ui` alone and are given no intent list.
void certificates_section(Ui& ui, const SideInput& in, Intents& out) {
    Intents own;
    const auto actions = place_actions(*in.registry, SideSection::Certificates, std::nullopt);
    side::header(ui, "Certificates", [&](Ui& row) { side::action_buttons(row, actions, own); });
    subtitle(ui, certificates_subtitle(in.data_dir, in.home));
    widgets::scroll_area(ui, "certificates-body", [&](Ui& body) {
        body.set_spacing({0, 0});
        bool drawn = false;
        for (const auto& plugin : in.registry->plugins()) {
            // The plug-ins' draw call gives no result that is used here, so whether one drew
            // anything is judged by the layout: either a moved cursor or a grown content height
            // counts. One plug-in that draws is enough to suppress the note. Without a context
            // none is asked, and the note appears.
            const float before = body.cursor().y;
            const float used = body.min_rect().height();
            if (in.ctx) plugin->certificates_section(*in.ctx, body);
            drawn = drawn || body.cursor().y != before || body.min_rect().height() != used;
        }
        if (!drawn) widgets::muted_note(body, "No certificates.");
    });
    side::append(out, own);
}

void recordings_section(Ui& ui, const SideInput& in, Intents& out) {
    Intents own;
    std::vector<PluginRecording> recordings;
    // Rows keep the registry's order of plug-ins and, within each plug-in, the order it reports
    // them in.
    for (std::size_t i = 0; i < in.registry->plugins().size(); ++i)
        for (auto& row : in.registry->plugins()[i]->recording_rows()) recordings.emplace_back(i, std::move(row));
    // `header` calls its callback unconditionally, and an empty `std::function` would throw, so a
    // section without buttons passes a lambda that does nothing.
    side::header(ui, "Recordings", [](Ui&) {});
    widgets::scroll_area(ui, "recordings-list", [&](Ui& body) {
        body.set_spacing({0, 0});
        recordings_list(body, in.recording, recordings, *in.registry, in.now_ms, own);
    });
    side::append(out, own);
}

void problems_section(Ui& ui, const SideInput& in, Intents& out) {
    Intents own;
    // The list is fetched once and used for both the header's count and the body, so the two
    // cannot disagree within a frame.
    const auto problems = sorted_problems(*in.registry);
    const std::string count = std::to_string(problems.size());
    side::header(ui, "Problems", [&](Ui& row) {
        // In the right-to-left row this space falls to the right of the count and keeps it off the
        // header's edge.
        row.add_space(4);
        row_text(row, count, FontId::proportional(11), row.colours().text_muted);
    });
    widgets::scroll_area(ui, "problems-list", [&](Ui& body) {
        body.set_spacing({0, 0});
        problems_list(body, problems, *in.registry, own);
    });
    side::append(out, own);
}

}  // namespace

void side_content(Ui& ui, SideSection section, const SideInput& in, Intents& out) {
    const auto& c = ui.colours();
    const tessel_ui::Painter painter = ui.painter();
    const Rect panel = ui.max_rect();
    painter.rect_filled(panel, 0, c.surface);
    // The line's centre lies half a point inside the right edge, so a one-point border stays
    // within the panel; rounding to a pixel centre keeps it sharp.
    painter.vline(painter.round_to_pixel_centre(panel.max.x - 0.5f), panel.min.y, panel.max.y, {1, c.sunken});
    ui.set_spacing({0, 0});
    // Background and border are already painted by now, so without a registry the panel appears
    // empty instead of leaving a hole.
    if (!in.registry) return;
    switch (section) {
        case SideSection::Browse: browse_section(ui, in, out); break;
        case SideSection::Project:
            if (in.project) project_section(ui, in, out);
            break;
        case SideSection::Certificates: certificates_section(ui, in, out); break;
        case SideSection::Recordings: recordings_section(ui, in, out); break;
        case SideSection::Explorer: explorer_section(ui, in, out); break;
        default: problems_section(ui, in, out); break;  // any other value counts as the problems
    }
}


std::vector<std::pair<std::size_t, SectionAction>> place_actions(
    const Registry& registry, SideSection place, std::optional<std::pair<std::size_t, std::string_view>> connection) {
    std::vector<std::pair<std::size_t, SectionAction>> out;
    auto ask = [&](std::size_t index, std::optional<std::string_view> id) {
        // An index the registry does not resolve adds no actions, so a connection whose plug-in is
        // not found yields an empty list.
        if (Protocol* plugin = registry.plugin(index))
            for (auto& action : plugin->section_actions(place, id)) out.emplace_back(index, std::move(action));
    };
    if (connection) ask(connection->first, connection->second);
    else
        for (std::size_t i = 0; i < registry.plugins().size(); ++i) ask(i, std::nullopt);
    return out;
}

std::vector<DocumentGroup> document_groups(const Registry& registry) {
    std::vector<DocumentGroup> out;
    for (std::size_t i = 0; i < registry.plugins().size(); ++i)
        for (auto& document : registry.plugins()[i]->project_documents()) {
            // Labels are compared exactly. Documents labelled A, B, A give group A with two
            // entries, then group B with one.
            auto group = std::find_if(out.begin(), out.end(), [&](const auto& g) { return g.first == document.subject; });
            // Inserting may reallocate the vector, so `group` takes the iterator `insert` returns.
            // The label is read here, before the document is moved away on the next line.
            if (group == out.end()) group = out.insert(out.end(), DocumentGroup{document.subject, {}});
            group->second.emplace_back(i, std::move(document));
        }
    return out;
}

std::string project_subtitle(const project::Project& project, const std::optional<std::filesystem::path>& home) {
    // The folder comes first: a saved project whose name begins with "plant-floor" still shows
    // where it lies. A path that is a bare file name has no parent and is treated like a missing
    // path.
    if (project.file_path && project.file_path->has_parent_path())
        return display::home_relative(project.file_path->parent_path(), home);
    if (project.file_name().starts_with("plant-floor")) return "bundled demo project";
    return "not saved yet";
}

std::string certificates_subtitle(const std::optional<std::filesystem::path>& data_dir,
                                  const std::optional<std::filesystem::path>& home) {
    // The path is only put together for display; nothing here checks that the folder exists.
    return data_dir ? display::home_relative(*data_dir / "pki", home) : std::string();
}

namespace side {

void header(Ui& ui, std::string_view title, const std::function<void(Ui&)>& buttons) {
    const auto row = ui.allocate({ui.available_width(), header_height}, tessel_ui::Sense::Hover);
    // The insets leave a content area 35 points high, with its centre 17.5 points below the
    // header's top. The 28-point button strip therefore runs from 3.5 to 31.5.
    const Rect content({row.rect.min.x + 12, row.rect.min.y}, {row.rect.max.x - 6, row.rect.max.y - 1});
    const auto& c = ui.colours();
    const auto galley = ui.fonts().layout(TextJob::simple(title, FontId{13, tessel_ui::FontFamily::InterSemibold}, c.text));
    // The title is painted without allocating space, so the child row below still spans the whole
    // content width and its buttons can start at the right edge.
    ui.painter().galley_in({content.min.x, content.centre().y - galley->size.y / 2}, *galley, c.text);
    const float top = content.centre().y - header_button / 2;
    ui.child(Rect({content.min.x, top}, {content.max.x, top + header_button}), [&](Ui& inner) {
        inner.right_to_left([&](Ui& r) {
            r.set_spacing({2, 0});
            buttons(r);
        });
    });
}

void action_buttons(Ui& row, std::span<const std::pair<std::size_t, SectionAction>> actions, Intents& out) {
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        const auto& [plugin, action] = *it;
        const auto r = widgets::icon_button(row, action.icon, action.label, header_button);
        if (action.checked) {
            // The mark is 2 points high and centred 2 points above the button's bottom, so it
            // covers the band from 3 to 1 points above that edge. It is painted after the button
            // in order to lie on top.
            const ImVec2 centre{r.rect.centre().x, r.rect.max.y - 2};
            row.painter().rect_filled(Rect::from_centre_size(centre, {12, 2}), 1, row.colours().accent);
        }
        // `RunCommand` takes the command first and the plug-in second, the reverse of `Navigate`.
        if (r.clicked_or_activated()) out.push_back(intent::RunCommand{action.command, plugin});
    }
}

// The intents are moved out, so `from` is cleared to leave no emptied entries behind. The two
// lists must be different objects: pushing into the list being walked could invalidate the loop's
// iterators.
void append(Intents& to, Intents& from) {
    for (auto& i : from) to.push_back(std::move(i));
    from.clear();
}

}  // namespace side

}  // namespace halvex::frame
