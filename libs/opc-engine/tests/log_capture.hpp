// Collects the warnings the code under test logs, for the span of one test.
#pragma once

#include <hvx_core/log.hpp>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace opc_engine_test {

struct LogCapture : hvx_core::log::Sink {
    std::mutex mutex;
    std::vector<std::string> lines;

    LogCapture() {
        hvx_core::log::uninstall_for_tests();
        hvx_core::log::install(*hvx_core::log::Filter::parse("warn"), std::shared_ptr<LogCapture>(this, [](auto*) {}));
    }
    ~LogCapture() override { hvx_core::log::uninstall_for_tests(); }
    void write(std::string_view line) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    }
    std::size_t count(std::string_view text) {
        std::lock_guard lock(mutex);
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    std::vector<std::string> taken() {
        std::lock_guard lock(mutex);
        return lines;
    }
};

}  // namespace opc_engine_test
