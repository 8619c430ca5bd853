// The advice under a demo connection's explorer row: the three canned failures with their button,
// "Not connected" for the others that are not up, and for a live one its problem count, guard and
// security remarks and its status line last.
#pragma once

#include <halvex/demo/fixture.hpp>

#include <halvex/records.hpp>

#include <span>
#include <vector>

namespace halvex::demo {

// `problems` is the problem list of the connection's kind; only this connection's rows that are not
// informational are counted.
std::vector<ConnectionNotice> connection_notices(const fixture::DemoConnection& connection,
                                                 std::span<const ProblemRow> problems);

}  // namespace halvex::demo
