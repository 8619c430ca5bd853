// The completion of a spawned task that nobody awaits: `asio::co_spawn(ex, task(), hvx_core::logged(
// "ua::server", "serve"))`. An exception that ends the task is logged under the target with the
// task's name (at error level; a cancellation at debug level) and goes no further, so a failing task
// never takes the runtime down and never vanishes unseen.
//
// Free of Asio: the handler is a plain callable taking the task's std::exception_ptr. The target and
// the name are static texts (string literals, log target constants): the handler keeps only views of
// them, which also keeps it trivially destructible, as g++ 12 crashes compiling some coroutines that
// spawn with a handler owning a std::string.
#pragma once

#include <exception>
#include <string_view>

namespace hvx_core {

// Logs how a task ended: nothing when `error` is null.
void log_task_end(std::string_view target, std::string_view name, std::exception_ptr error);

// A plain aggregate on purpose: g++ 12 also crashes on the same coroutines when this is a class with
// a constructor.
struct LoggedEnd {
    std::string_view target;
    std::string_view name;

    void operator()(std::exception_ptr error) const { log_task_end(target, name, error); }
};

inline LoggedEnd logged(std::string_view target, std::string_view name) { return LoggedEnd{target, name}; }

}  // namespace hvx_core
