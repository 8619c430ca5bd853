// A password or key passphrase in memory. Formatting it (logs, error texts, crash reports) prints
// "***"; only reveal() gives the text, and the memory is wiped when the value goes away.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace hvx_core {

class Secret {
public:
    Secret() = default;
    explicit Secret(std::string text) : text_(std::move(text)) {}
    Secret(const Secret&) = default;
    Secret(Secret&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }
    Secret& operator=(const Secret& other) {
        if (this != &other) {
            wipe();
            text_ = other.text_;
        }
        return *this;
    }
    Secret& operator=(Secret&& other) noexcept {
        if (this != &other) {
            wipe();
            text_ = std::move(other.text_);
            other.wipe();
        }
        return *this;
    }
    ~Secret() { wipe(); }

    const std::string& reveal() const { return text_; }
    bool empty() const { return text_.empty(); }
    bool operator==(const Secret& other) const { return text_ == other.text_; }

private:
    void wipe() noexcept {
        volatile char* p = text_.data();
        for (std::size_t i = 0; i < text_.size(); ++i) p[i] = 0;
        text_.clear();
    }
    std::string text_;
};

}  // namespace hvx_core

template <>
struct fmt::formatter<hvx_core::Secret> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(const hvx_core::Secret&, Context& ctx) const {
        return fmt::formatter<std::string_view>::format("***", ctx);
    }
};
