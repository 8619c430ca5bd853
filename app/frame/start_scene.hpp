// Start scenes: a named arrangement of the workbench applied on the first frame (for screenshots and
// demonstrations), given to the program at start.
#pragma once

#include <string_view>

namespace halvex::frame {

class App;

// Expands the bench rows, shows the explorer, opens the sample views and the tags page, then applies
// what the name adds. A name no scene has changes nothing beyond that common part.
void apply_start_scene(App& app, std::string_view name);

}  // namespace halvex::frame
