#include <hvx_core/panic.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>

namespace hvx_core {
namespace {

std::atomic<PanicReporter> installed_reporter{nullptr};

}  // namespace

PanicReporter set_panic_reporter(PanicReporter reporter) { return installed_reporter.exchange(reporter); }

std::string location_text(const std::source_location& where) {
    return fmt::format("{}:{}:{}", where.file_name(), where.line(), where.column());
}

void panic(std::string_view message, std::source_location where) {
    PanicInfo info{std::string(message), true, location_text(where)};
    if (PanicReporter reporter = installed_reporter.load()) {
        reporter(info);
    } else {
        std::fprintf(stderr, "panic at %s: %.*s\n", info.location.c_str(), int(message.size()), message.data());
    }
    std::abort();
}

}  // namespace hvx_core
