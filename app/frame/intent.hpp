// What the side panel, the explorer tree, its menus and the stripe ask the application to do: the
// application's own actions (frame/app_action.hpp). The views change no application state
// themselves: each click becomes an action, collected in the view's own list during the frame and
// handed to the application's queue afterwards.
#pragma once

#include "frame/app_action.hpp"

#include <vector>

namespace halvex::frame {

namespace intent = act;

using Intent = AppAction;
using Intents = std::vector<AppAction>;

}  // namespace halvex::frame
