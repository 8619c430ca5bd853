// The tests' view into the shell's private state, read or planted where no user-level path reaches
// it. Production code never includes this.
#pragma once

#include "frame/app.hpp"

#include <cstdint>
#include <vector>

namespace halvex_test {

struct AppProbe {
    static std::vector<halvex::AppAction>& queued(halvex::frame::App& app) { return app.actions_; }
    // The theme and the frame's clock and width as the pump would set them.
    static bool& dark(halvex::frame::App& app) { return app.dark_; }
    static std::uint64_t& now_ms(halvex::frame::App& app) { return app.now_ms_; }
    static bool& narrow(halvex::frame::App& app) { return app.narrow_; }
};

}  // namespace halvex_test
