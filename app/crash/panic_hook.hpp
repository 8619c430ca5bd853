// The crash handler: on a panic in any thread (an uncaught exception, a failed internal check, or a
// fatal signal) it writes a crash report, keeps the ten newest, logs the panic, and then hands the
// panic on to whatever handled it before.
#pragma once

#include <hvx_core/panic.hpp>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace halvex::crash {

// Installs the handler for uncaught exceptions (chaining to `previous_terminate`), for
// hvx_core::panic, and for SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL (chaining to the actions
// installed before). Called once, early in main.
void install_panic_hook(std::filesystem::path crash_folder, std::optional<std::string> home_text,
                        std::terminate_handler previous_terminate);

// Builds, writes and prunes the report and logs the panic, in the panicking thread. Does not end
// the process; the callers chain to the previous handlers afterwards.
void panic_hook(const hvx_core::PanicInfo& info);

// The calling thread's stack as numbered frames, each with its function and, beneath it, where it lies.
std::string capture_backtrace();

}  // namespace halvex::crash
