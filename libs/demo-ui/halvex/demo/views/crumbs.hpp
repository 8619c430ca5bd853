// The location path of a demo tab: the connection's own path entries, then the tab's title (a
// device tab names its unit), except on the connection's server or bus page.
#pragma once

#include <halvex/demo/fixture.hpp>

#include <halvex/records.hpp>

#include <optional>
#include <vector>

namespace halvex::demo {

// `title` is the tab's own title, if the demo knows one; `connection` the tab's connection, if the
// demo has it. A path entry's flag marks machine text; every crumb but the last is a parent.
std::vector<Crumb> breadcrumbs(const TabKey& tab, const std::optional<TabTitle>& title,
                               const fixture::DemoConnection* connection);

}  // namespace halvex::demo
