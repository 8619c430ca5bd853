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
    // A text taken over leaves nothing behind in `text`: a short one lives inside the string
    // object itself, and a move copies it out of there.
    explicit Secret(std::string&& text) : text_(std::move(text)) { wipe(text); }
    explicit Secret(const std::string& text) : text_(text) {}
    explicit Secret(const char* text) : text_(text) {}
    Secret(const Secret&) = default;
    Secret(Secret&& other) noexcept : text_(std::move(other.text_)) { wipe(other.text_); }
    Secret& operator=(const Secret& other) {
        if (this != &other) {
            wipe(text_);
            text_ = other.text_;
        }
        return *this;
    }
    Secret& operator=(Secret&& other) noexcept {
        if (this != &other) {
            wipe(text_);
            text_ = std::move(other.text_);
            wipe(other.text_);
        }
        return *this;
    }
    ~Secret() { wipe(text_); }

    const std::string& reveal() const { return text_; }
    bool empty() const { return text_.empty(); }
    bool operator==(const Secret& other) const { return text_ == other.text_; }

private:
    // Zeroes every byte the string holds, up to its capacity: a moved-from or shortened string
    // keeps old bytes past its size. Growing to the capacity never reallocates.
    static void wipe(std::string& text) noexcept {
        text.resize(text.capacity());
        volatile char* p = text.data();
        for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
        text.clear();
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
