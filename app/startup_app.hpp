// The application the window runs until the shell takes over: the theme's panel background with the
// program's mark and name in the middle, the window-size bookkeeping and the ready file.
#pragma once

#include "ready.hpp"
#include "settings.hpp"

#include <tessel_ui/runner.hpp>

namespace halvex {

class StartupApp : public tessel_ui::App {
public:
    StartupApp(Settings settings, ReadyFile ready) : settings_(std::move(settings)), ready_(std::move(ready)) {}
    void update(tessel_ui::Context& ctx) override;

private:
    Settings settings_;
    ReadyFile ready_;
};

}  // namespace halvex
