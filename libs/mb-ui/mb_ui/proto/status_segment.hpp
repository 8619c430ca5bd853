// The Modbus part of the status bar for the active tab: how the tab's connection is linked
// (connecting, polling at its interval, paused, failed, serving), how busy its line is, and what the
// tab looks at (a unit with its register count and reply time, or the port or address).
#pragma once

#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/plugin/status.hpp>

#include <halvex/records.hpp>

#include <optional>
#include <vector>

namespace mb_ui::proto {

// Empty without a connection. `polling` is the plug-in's polling setting.
std::vector<halvex::StatusSegment> status_segments(const plugin::ConnectionStatus* connection, const std::optional<proto::ViewTarget>& target,
                                                   bool polling);

}  // namespace mb_ui::proto
