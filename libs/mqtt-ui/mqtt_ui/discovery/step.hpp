// One frame of the broker discovery dialog inside the dialog host: drain the search, draw, then act
// on the user's choice (open a saved connection, start a new one from a broker, search again).
#pragma once

#include <mqtt_ui/dialogs/host.hpp>

namespace mqtt_ui::discovery {

// True when the dialog closes; a new connection replaces it in `host`.
bool show_discovery(tessel_ui::Context& ui, DiscoverDialog& dialog, dialogs::HostEnv& env, dialogs::DialogHost& host);

}  // namespace mqtt_ui::discovery
