#include <hvx_core/json_quote.hpp>

#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

namespace hvx_core::json {
namespace {

void put_escaped(std::string& out, char c) {
    switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += fmt::format("\\u{:04x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
            else
                out += c;  // the bytes of a well-formed multi-byte sequence go through unchanged
    }
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    while (!text.empty()) {
        const std::size_t good = utf8::first_invalid(text).value_or(text.size());
        for (char c : text.substr(0, good)) put_escaped(out, c);
        if (good == text.size()) break;
        out += "\xEF\xBF\xBD";
        text.remove_prefix(good + 1);
    }
    out += '"';
    return out;
}

}  // namespace hvx_core::json
