// Status-code names and texts: the table of known codes (OPC 10000-6 Annex A.2) and the forms the
// views, the traffic decoder and the recordings show. Lookups allocate nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace opc_core::codec::text {

struct StatusCodeInfo {
    std::string_view name;
    std::string_view description;
    std::uint32_t code;
};

// The 274 known codes, sorted by code, each with its low 16 bits (the info bits) zero.
std::span<const StatusCodeInfo> status_code_table();

// Text borrowed from the table, or a fallback text built for an unknown code. `view()` of a
// fallback text lives only as long as this object: keep the StatusText, or copy with `str()`.
class StatusText {
public:
    explicit StatusText(std::string_view borrowed) : text_(borrowed) {}
    explicit StatusText(std::string owned) : text_(std::move(owned)) {}

    std::string_view view() const {
        if (auto* borrowed = std::get_if<std::string_view>(&text_)) return *borrowed;
        return std::get<std::string>(text_);
    }
    operator std::string_view() const { return view(); }  // NOLINT: reads as the text it holds
    std::string str() const { return std::string(view()); }

    friend bool operator==(const StatusText& a, std::string_view b) { return a.view() == b; }

private:
    std::variant<std::string_view, std::string> text_;
};

// The info-bit names of a code, at most three.
class InfoBits {
public:
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const std::string_view* begin() const { return names_.data(); }
    const std::string_view* end() const { return names_.data() + count_; }
    std::string_view operator[](std::size_t i) const { return names_[i]; }

private:
    friend InfoBits status_info_bits(std::uint32_t code);
    void push(std::string_view name) { names_[count_++] = name; }

    std::array<std::string_view, 3> names_{};
    std::size_t count_ = 0;
};

// The name and the description of the code, info bits ignored; none when it is not in the table.
std::optional<std::string_view> status_name(std::uint32_t code);
std::optional<std::string_view> status_description(std::uint32_t code);

// The name, or for an unknown code the severity word, "_0x" and the code without its info bits
// as 8 uppercase hexadecimal digits (Bad_0x80AB0000).
StatusText status_code_text(std::uint32_t code);

// "Overflow" (0x480 both set), "Calculated" or "Interpolated" (the two lowest bits), "Partial" (0x4).
InfoBits status_info_bits(std::uint32_t code);

// `status_code_text`, then ", " and each info-bit name: "Good, Overflow".
std::string fmt_status_code(std::uint32_t code);

// The recordings' form: the name when the code is known and carries no info bits, otherwise "0x"
// and the whole code in 8 uppercase hexadecimal digits.
StatusText status_csv_text(std::uint32_t code);

// A name of the table (exactly, case-sensitive) or "0x" and up to 32 bits of hexadecimal digits.
std::optional<std::uint32_t> parse_status_code(std::string_view text);

}  // namespace opc_core::codec::text
