// Small canned connections for the view tests: only the fields a view reads are set, so that a case
// shows which field makes the difference.
#pragma once

#include <halvex/demo/fixture.hpp>

#include <string>

namespace demo_test {

inline halvex::demo::fixture::DemoConnection connection(std::string id, halvex::LinkState state,
                                                        bool live_plant = false, bool read_only = false) {
    halvex::demo::fixture::DemoConnection c;
    c.name = "Name of " + id;
    c.id = std::move(id);
    c.initials = "NA";
    c.colour = "#1E9AA6";
    c.site = "bench";
    c.status = "Status of " + c.id;
    c.live_plant = live_plant;
    c.read_only = read_only;
    c.state = state;
    return c;
}

}  // namespace demo_test
