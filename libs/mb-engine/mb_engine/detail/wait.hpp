// The names the simulator's sources (mb_engine/sim) still use for hvx_core's async kit
// (hvx_core/async_wait.hpp); the rest of the engine names hvx_core::async directly.
#pragma once

#include <hvx_core/async_wait.hpp>

namespace mb_engine::detail {

using hvx_core::async::cancelled;
using hvx_core::async::nothrow;
using hvx_core::async::sleep_for;
using hvx_core::async::Wake;
using hvx_core::async::wait_ready;

// A type of its own rather than an alias: sim/sim.hpp declares it ahead of its definition.
struct Abort : hvx_core::async::Abort {};

}  // namespace mb_engine::detail
