// Plain values packed one after another in this machine's own layout, and read back with every
// length checked: for files that only this build of the program writes and reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tessel_ui::testing {

class PackedWriter {
public:
    template <class T>
    void put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        put_bytes(&value, sizeof value);
    }
    // A run of values, its count first.
    template <class T>
    void put_run(std::span<const T> values) {
        static_assert(std::is_trivially_copyable_v<T>);
        put(std::uint64_t(values.size()));
        put_bytes(values.data(), values.size_bytes());
    }
    void put_text(std::string_view text) { put_run(std::span<const char>(text.data(), text.size())); }
    void put_bytes(const void* data, std::size_t size) { bytes_.append(static_cast<const char*>(data), size); }

    const std::string& bytes() const { return bytes_; }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

class PackedReader {
public:
    explicit PackedReader(std::string_view bytes) : bytes_(bytes) {}

    // False, reading nothing, when fewer bytes are left than the value takes.
    template <class T>
    [[nodiscard]] bool get(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        return get_bytes(&value, sizeof value);
    }
    [[nodiscard]] bool get_bytes(void* out, std::size_t size) {
        if (size > remaining()) return false;
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
        return true;
    }
    // The next `size` bytes in place, or nothing when fewer are left.
    [[nodiscard]] bool view(std::size_t size, std::string_view& out) {
        if (size > remaining()) return false;
        out = bytes_.substr(at_, size);
        at_ += size;
        return true;
    }
    std::size_t remaining() const { return bytes_.size() - at_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace tessel_ui::testing
