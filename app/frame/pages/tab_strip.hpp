// The shell's tab strip: one description per open tab for the widget library's tab row, and the row's
// results turned into tab actions that name tabs by id.
#pragma once

#include <tessel_ui/chrome/tabs.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace halvex {
struct AppAction;
}

namespace halvex::frame {

class App;

// Icon and title from the tab's owner, the connection's name ("Workspace" without one) and colour
// (grey without one), and the unsaved dot: the owner's flag, or the project's for the "tags" tab.
std::vector<tessel_ui::chrome::tabs::Tab> tab_descriptions(const App& app);

// What the user did to the tabs this frame, by index into the drawn row.
struct StripGesture {
    std::optional<std::size_t> clicked;
    std::optional<std::pair<std::size_t, std::size_t>> moved;  // (dragged, dropped onto)
    enum class Close : std::uint8_t { None, One, Others, All } close = Close::None;
    std::size_t close_index = 0;
};

// Appends the actions of a gesture to `out` in the order select, move, close (at most one of each),
// each naming its tab by id.
void queue_strip_actions(std::vector<AppAction>& out, std::span<const tessel_ui::chrome::tabs::Tab> drawn,
                         const StripGesture& gesture);

}  // namespace halvex::frame
