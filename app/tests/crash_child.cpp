// Test helper: installs the crash handler, then crashes the way its arguments say.
//   crash_child <data folder> <throw|segv|sent-segv|panic|heap|thread-throw|opaque> [home text]
#include "../crash/panic_hook.hpp"
#include "../log_file.hpp"

#include <hvx_core/log.hpp>
#include <hvx_core/panic.hpp>
#include <hvx_core/thread.hpp>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

[[gnu::noinline]] void crash_by_segv() {
    volatile int* volatile nowhere = nullptr;  // the compiler can neither see the null nor drop the store
    *nowhere = 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    hvx_core::set_current_thread_name("main");
    std::filesystem::path data = argv[1];
    std::string mode = argv[2];
    std::optional<std::string> home;
    if (argc > 3) home = argv[3];

    auto log_file = std::make_shared<halvex::LogFile>(data / "logs" / "halvex.log");
    hvx_core::log::install(hvx_core::log::Filter::default_filter(), std::make_shared<halvex::LogFileSink>(log_file));
    halvex::crash::install_panic_hook(data / "crash", home, std::get_terminate());

    if (mode == "throw") throw std::runtime_error("boom in " + data.string());
    if (mode == "segv") crash_by_segv();
    if (mode == "sent-segv") {
        // Another process sends SIGSEGV, as `kill -SEGV` does; the handler is already in place.
        if (const pid_t sender = ::fork(); sender == 0) {
            ::kill(::getppid(), SIGSEGV);
            ::_exit(0);
        }
        for (;;) ::pause();
    }
    if (mode == "panic") hvx_core::panic("broken invariant");
    if (mode == "heap") {
        // With a second thread the allocator locks its arena; freeing a large block twice is found
        // while the lock is held, and the abort comes with it still taken.
        auto other = hvx_core::spawn_named("idle", [] { ::pause(); });
        other.detach();
        // Through pointers the compiler cannot see into, so that it keeps every call.
        void* (*volatile allocate)(std::size_t) = std::malloc;
        void (*volatile release)(void*) = std::free;
        void* block = allocate(5'000);
        void* guard = allocate(64);  // keeps the block from merging with the top
        release(block);
        release(block);
        release(guard);
    }
    if (mode == "opaque") throw 42;
    if (mode == "thread-throw") {
        auto t = hvx_core::spawn_named("opc-recordings-scan", [] { throw std::logic_error("worker failed"); });
        t.join();
    }
    return 3;
}
