// Named threads. Linux keeps only 15 bytes of a thread's name, so the kernel gets the first 15 bytes
// (cut at a character boundary) and the full name is kept for log records and crash reports.
#pragma once

#include <hvx_core/result.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace hvx_core {

constexpr std::size_t kernel_thread_name_bytes = 15;  // TASK_COMM_LEN is 16 with the terminating NUL

// The longest prefix of `name` of at most 15 bytes that does not split a UTF-8 character.
std::string kernel_thread_name(std::string_view name);

// Names the calling thread, both for the kernel and for current_thread_name().
void set_current_thread_name(std::string_view name);

// The full name given to this thread, else the kernel's name of it; empty when it has none.
std::string current_thread_name();

// The name given through set_current_thread_name or spawn_named; empty when none was.
std::string given_thread_name();

// Starts a thread that names itself before running `body`. An exception escaping `body` ends the
// process through std::terminate, so that the crash handler reports it with this thread's name.
std::thread spawn_named(std::string name, std::function<void()> body);

// Starts `body` on a thread named `name` that nobody joins (a worker that answers over a channel).
// The system's error text when no thread could be started.
Status spawn_detached(std::string name, std::function<void()> body);
// How a caller starts such a worker; tests hand in one that refuses or runs the body later.
using DetachedSpawn = std::function<Status(std::string name, std::function<void()> body)>;

}  // namespace hvx_core
