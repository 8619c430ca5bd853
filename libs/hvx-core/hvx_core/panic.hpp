// Unrecoverable errors of our own code: a broken invariant, never bad outside input. panic() hands
// the message and the place to the process's panic reporter (the crash handler), then aborts.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace hvx_core {

// What a panic carries to the reporter.
struct PanicInfo {
    std::string message;       // the panic's text; may be long, the reporter cuts it
    bool message_is_text = true;
    std::string location;      // "file:line:column"
};

using PanicReporter = void (*)(const PanicInfo&);

// Installs the reporter and returns the previous one (nullptr when none).
PanicReporter set_panic_reporter(PanicReporter reporter);

// "file:line:column" of a source location.
std::string location_text(const std::source_location& where);

[[noreturn]] void panic(std::string_view message, std::source_location where = std::source_location::current());

}  // namespace hvx_core

// A check of our own invariant that stays on in release builds.
#define HVX_ASSERT(condition)                                                      \
    do {                                                                           \
        if (!(condition)) ::hvx_core::panic("assertion failed: " #condition);      \
    } while (false)
