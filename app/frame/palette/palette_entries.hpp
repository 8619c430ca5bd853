// The command palette's entries, built once each time the palette opens: the shell's commands, the
// plug-ins' actions, the recording and project commands, the notations, the theme switch, the
// problems, the saved connections, the project's tags and the plug-ins' other groups, each with
// what choosing it does.
#pragma once

#include "frame/app_action.hpp"
#include "frame/side/problems.hpp"
#include "model/palette_row.hpp"
#include "project/project.hpp"
#include "registry/registry.hpp"

#include <halvex/records.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvex::frame {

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

// Two lists of equal length: choosing rows[i] does actions[i].
struct PaletteEntries {
    std::vector<PaletteRow> rows;
    std::vector<AppAction> actions;
};

PaletteEntries palette_entries(const PaletteInputs& in);

// The letter tile of an entry that opens a saved connection the registry lists; none for any other.
std::optional<ConnectionChip> entry_chip(const Registry& registry, const AppAction& action);

// "{text}: {detail}", or the text alone when the detail is empty.
std::string problem_title(const ProblemRow& problem);

}  // namespace halvex::frame
