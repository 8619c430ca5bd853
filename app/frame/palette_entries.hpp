// The command palette's entries, built once each time the palette opens: the shell's commands, the
// plug-ins' actions, the recording and project commands, the notations, the theme switch, the
// problems, the saved connections, the project's tags and the plug-ins' other groups, each with
// what choosing it does.
#pragma once

#include "model/palette_row.hpp"
#include "project/project.hpp"
#include "registry/records.hpp"
#include "registry/registry.hpp"

#include <hvx_core/tab_key.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace halvex::frame {

// What choosing an entry asks of the application.
namespace choice {
struct NewConnection {};  // the protocol picked by the user
struct OpenTags {
    std::optional<std::string> tag;
    std::uint8_t view = 0;  // 0 the tags view
};
struct OpenTab {
    hvx_core::TabKey key;
};
struct AddTag {};
struct AddPair {};
struct SitePrompt {};  // a new site
struct TransferConnections {
    std::uint8_t direction = 0;  // 0: open the dialog
};
struct ToggleRecording {};  // stops the recording, or records the active tab's connection
struct Navigate {
    std::size_t plugin = 0;
    NavTarget target;
};
struct OpenProject {};
struct SaveProject {};
struct SetNotation {
    std::size_t plugin = 0;
    std::string notation;
};
struct ToggleTheme {};
struct OpenConnection {
    std::string connection;
};
}  // namespace choice
using PaletteChoice =
    std::variant<choice::NewConnection, choice::OpenTags, choice::OpenTab, choice::AddTag, choice::AddPair,
                 choice::SitePrompt, choice::TransferConnections, choice::ToggleRecording, choice::Navigate,
                 choice::OpenProject, choice::SaveProject, choice::SetNotation, choice::ToggleTheme,
                 choice::OpenConnection>;

// A connection's letter tile in place of an entry's glyph.
struct ConnectionChip {
    std::uint32_t colour = 0;  // 0xAARRGGBB
    std::string initials;
};

struct PaletteInputs {
    const Registry* registry = nullptr;
    const project::Project* project = nullptr;
    std::optional<ConnectionSummary> active;  // the active tab's connection
    bool recording = false;                    // a recording runs (of whichever connection)
    bool dark = true;
};

// Three lists of equal length: entry i is rows[i], shown with chips[i] when it has one, and
// choosing it does actions[i].
struct PaletteEntries {
    std::vector<PaletteRow> rows;
    std::vector<std::optional<ConnectionChip>> chips;
    std::vector<PaletteChoice> actions;
};

PaletteEntries palette_entries(const PaletteInputs& in);

// Every plug-in's attention items with the plug-in's index, most severe first (registry order within
// one level).
std::vector<std::pair<std::size_t, ProblemRow>> sorted_problems(const Registry& registry);

// "{text}: {detail}", or the text alone when the detail is empty.
std::string problem_title(const ProblemRow& problem);

}  // namespace halvex::frame
