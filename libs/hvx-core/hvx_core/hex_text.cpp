#include <hvx_core/hex_text.hpp>

namespace hvx_core::hex {

std::string spaced(std::span<const std::uint8_t> bytes, std::string_view between) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * (2 + between.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) out += between;
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

std::vector<std::uint8_t> parse_pasted(std::string_view text) {
    // "0x" first, then "0X", each replaced left to right without rescanning the replacement.
    auto replace_all = [](std::string_view in, std::string_view from) {
        std::string out;
        std::size_t start = 0;
        for (std::size_t at; (at = in.find(from, start)) != std::string_view::npos; start = at + from.size()) {
            out.append(in.substr(start, at - start));
            out += ' ';
        }
        out.append(in.substr(start));
        return out;
    };
    const std::string cleaned = replace_all(replace_all(text, "0x"), "0X");

    std::vector<std::uint8_t> bytes;
    int pending = -1;
    for (char c : cleaned) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) {
            pending = -1;
        } else if (pending < 0) {
            pending = v;
        } else {
            bytes.push_back(std::uint8_t(pending << 4 | v));
            pending = -1;
        }
    }
    return bytes;
}

}  // namespace hvx_core::hex
