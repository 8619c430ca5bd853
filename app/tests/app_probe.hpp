// The tests' view into the shell's private state, read or planted where no user-level path reaches
// it. Production code never includes this.
#pragma once

#include "frame/app.hpp"

#include <vector>

namespace halvex_test {

struct AppProbe {
    static std::vector<halvex::AppAction>& queued(halvex::frame::App& app) { return app.actions_; }
};

}  // namespace halvex_test
