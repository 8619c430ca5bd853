// Collects the log lines written while it lives (every level unless a filter such as "warn" is
// given), for tests that check what is logged.
#pragma once

#include <hvx_core/log.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace hvx_test {

class LogCapture {
public:
    explicit LogCapture(std::string_view filter = "trace") : sink_(std::make_shared<Sink>()) {
        hvx_core::log::uninstall_for_tests();
        hvx_core::log::install(*hvx_core::log::Filter::parse(filter), sink_);
    }
    ~LogCapture() { hvx_core::log::uninstall_for_tests(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(sink_->mutex);
        return sink_->lines;
    }

    // The lines that hold `part`.
    std::vector<std::string> matching(const std::string& part) const {
        std::vector<std::string> out;
        for (auto& line : lines())
            if (line.find(part) != std::string::npos) out.push_back(line);
        return out;
    }

    std::string all() const {
        std::string out;
        for (auto& line : lines()) out += line;
        return out;
    }

private:
    struct Sink : hvx_core::log::Sink {
        std::mutex mutex;
        std::vector<std::string> lines;
        void write(std::string_view line) override {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        }
    };
    std::shared_ptr<Sink> sink_;
};

}  // namespace hvx_test
