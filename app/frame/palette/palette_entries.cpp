/*
 * Assembles the palette's entries as two parallel lists, one of rows to show and one of actions to
 * carry out. palette_entries appends to both through a single helper, in a fixed order of steps,
 * and palette.cpp later uses the chosen row's index to pick the action. Plug-in actions are
 * collected once and then used three times: for the "Actions" group, to leave out repeated address
 * actions, and for the remaining groups at the end. entry_chip works on a finished action and
 * supplies the letter tile for entries that open a connection.
 */
#include "frame/palette/palette_entries.hpp"

#include "app_helpers/colour.hpp"
#include "app_helpers/rows.hpp"

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace halvex::frame {
namespace {

namespace icons = tessel_ui::icons;

// Fills only the common fields; callers set connection or mono afterwards where an entry needs
// them. The group name is matched by spelling: "Actions", "Problems" and "Connections" also stand
// as literals in the widget's set-up in palette.cpp, so a rename has to cover both places.
ProtocolAction entry(std::string group, Glyph glyph, std::string title, std::string subtitle = {},
                     std::optional<std::string> shortcut = std::nullopt) {
    ProtocolAction a;
    a.section = std::move(group);
    a.icon = glyph;
    a.title = std::move(title);
    a.detail = std::move(subtitle);
    a.shortcut = std::move(shortcut);
    return a;
}

}  // namespace

std::string problem_title(const ProblemRow& problem) {
    if (problem.detail.empty()) return problem.title;
    return ::fmt::format("{}: {}", problem.title, problem.detail);
}

PaletteEntries palette_entries(const PaletteInputs& in) {
    // Both pointers are dereferenced unchecked, so the caller must set registry and project.
    const Registry& registry = *in.registry;
    const project::Project& project = *in.project;
    PaletteEntries out;
    // The only place that grows the lists. Adding to one without the other would make every later
    // row run its neighbour's action.
    auto add = [&](const ProtocolAction& action, AppAction choice) {
        out.rows.push_back(palette_row(registry, action));
        out.actions.push_back(std::move(choice));
    };
    const std::string file_name = project.file_name();

    // 1. The shell's commands.
    add(entry("Actions", icons::plus, "New connection…", {}, "Ctrl N"), act::NewConnection{std::nullopt});
    add(entry("Actions", icons::tag, "Open the project's tags", file_name), act::OpenTags{});
    add(entry("Actions", icons::binary, "Decode a frame, chunk or packet"),
        act::OpenTab{halvex::TabKey::make("decoder")});
    add(entry("Actions", icons::tag, "Add tag…"), act::AddTag{std::nullopt});
    add(entry("Actions", icons::git_merge, "Add pair…"), act::AddPair{std::nullopt});
    add(entry("Actions", icons::folder_plus, "New site…"), act::SitePrompt{std::nullopt});
    add(entry("Actions", icons::arrow_left_right, "Import and export connections…"), act::TransferConnections{});

    // 2. Recording.
    if (in.active)
        add(entry("Actions", icons::circle_dot, in.recording ? "Stop recording" : "Record " + in.active->name),
            act::ToggleRecording{std::nullopt});

    // 3. The plug-ins' actions of the group "Actions".
    std::vector<std::pair<std::size_t, ProtocolAction>> offered;
    // The index is kept with each action because Navigate needs it to reach the plug-in that
    // offered it.
    for (std::size_t i = 0; i < registry.plugins().size(); ++i)
        for (ProtocolAction& action : registry.plugins()[i]->actions()) offered.emplace_back(i, std::move(action));
    for (const auto& [plugin, action] : offered)
        if (action.section == "Actions") add(action, act::Navigate{plugin, action.command});

    // 4. Address actions, unless the same plug-in lists one of that title already.
    for (auto [plugin, action] : registry.address_actions()) {
        // Compares against everything the plug-in offers, whatever its group, so an action listed
        // under another group is not repeated here. The same title from a different plug-in does
        // not count as a repeat.
        const bool listed = std::any_of(offered.begin(), offered.end(), [&](const auto& o) {
            return o.first == plugin && o.second.title == action.title;
        });
        if (listed) continue;
        // The binding is a copy, so the group can be overwritten to place the entry among the
        // other actions.
        action.section = "Actions";
        add(action, act::Navigate{plugin, action.command});
    }

    // 5. The project.
    add(entry("Actions", icons::folder_open, "Open a project…", {}, "Ctrl O"), act::OpenProject{});
    add(entry("Actions", icons::save, "Save the project", file_name, "Ctrl S"), act::SaveProject{});

    // 6. Notations.
    for (std::size_t i = 0; i < registry.plugins().size(); ++i) {
        Protocol& plugin = *registry.plugins()[i];
        const std::optional<NotationChoice> notation = plugin.notation_options();
        // A plug-in without a choice of notation adds no entries. Otherwise each option gets one,
        // its label in lower case: "Decimal" reads "show decimal" after the protocol's name.
        if (!notation) continue;
        for (const NotationOption& option : notation->options)
            add(entry("Actions", icons::hash,
                      ::fmt::format("{}: show {}", protocol_name(plugin.kind()), hvx_core::unicode::lower(option.label))),
                act::SetNotation{i, option.id});
    }

    // 7. The theme.
    add(entry("Actions", in.dark ? icons::sun : icons::moon, in.dark ? "Switch to light theme" : "Switch to dark theme",
              {}, "Ctrl Shift L"),
        act::ToggleTheme{});

    // 8. Problems, most severe first.
    for (auto& [plugin, problem] : sorted_problems(registry)) {
        // Any level other than Error or Warning gets the info glyph.
        const Glyph glyph = problem.level == ProblemLevel::Error     ? icons::x_circle
                            : problem.level == ProblemLevel::Warning ? icons::alert_triangle
                                                                      : icons::info;
        // A problem may name a connection the registry does not list. It is still shown, with the
        // raw id in place of the name and without a connection set on the action.
        const ConnectionSummary* summary =
            registry.index_of_connection(problem.connection_id) ? registry.summary(problem.connection_id) : nullptr;
        ProtocolAction action = entry("Problems", glyph, problem_title(problem),
                                      summary ? summary->name : problem.connection_id);
        if (summary) action.connection = problem.connection_id;
        add(action, act::Navigate{plugin, problem.target});
    }

    // 9. Saved connections.
    for (const ConnectionSummary& c : registry.connections())
        add(entry("Connections", icons::server, c.name,
                  ::fmt::format("{} · {}", protocol_name(c.kind), project::group_name(project.sites, c.site))),
            act::OpenConnection{c.id});

    // 10. The project's tags whose connection is listed.
    for (const TagPlugin& tp : tag_plugins(registry, project.tags)) {
        const ConnectionSummary* summary = registry.summary(tp.tag->connection);
        Protocol* plugin = registry.plugin(tp.plugin);
        // Unlike a problem, a tag is dropped when its connection or plug-in is not found, since
        // its subtitle needs both.
        if (!summary || !plugin) continue;
        ProtocolAction action = entry("Tags", icons::tag, tp.tag->label,
                                      ::fmt::format("{} · {}", summary->name, plugin->address_text(*tp.tag)));
        action.connection = tp.tag->connection;
        action.mono = true;
        // Carries the tag's id, whereas the general tags entry near the top opens the page without
        // one.
        add(action, act::OpenTags{tp.tag->id});
    }

    // 11. The plug-ins' other groups.
    for (const auto& [plugin, action] : offered)
        if (action.section != "Actions") add(action, act::Navigate{plugin, action.command});
    return out;
}

std::optional<ConnectionChip> entry_chip(const Registry& registry, const AppAction& action) {
    const auto* open = std::get_if<act::OpenConnection>(&action.value);
    // get_if gives null for any other kind of action, so the registry is asked only about entries
    // that open a connection.
    const ConnectionSummary* c = open ? registry.summary(open->connection) : nullptr;
    if (!c) return std::nullopt;
    return ConnectionChip{parse_hex_colour(c->color), c->initials};
}

}  // namespace halvex::frame
