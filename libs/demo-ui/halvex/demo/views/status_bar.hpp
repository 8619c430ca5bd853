// The status bar while one of a demo connection's tabs is active: its status line, its live figures
// at the left, its endpoints at the right, and the kind's live-plant guard text.
#pragma once

#include <halvex/demo/fixture.hpp>

#include <halvex/records.hpp>

#include <vector>

namespace halvex::demo {

// Empty for no connection.
std::vector<StatusSegment> status_bar(ProtocolKind kind, const fixture::DemoConnection* connection);

}  // namespace halvex::demo
