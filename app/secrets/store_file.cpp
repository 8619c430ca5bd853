#include "store_file.hpp"

#include <hvx_core/json_quote.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <unordered_set>

namespace halvex::secrets {
namespace {

// A small reader for exactly this shape, so that every refusal carries its position. Outside input:
// it never reads past the end and never throws.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    hvx_core::Result<StoreEntries> object() {
        skip_space();
        if (at_end()) return error("EOF while parsing a value");
        if (peek() != '{') return error(invalid_type("a map"));
        take();
        StoreEntries entries;
        std::unordered_set<std::string> seen;
        skip_space();
        if (at_end()) return error("EOF while parsing an object");
        if (peek() == '}') {
            take();
        } else {
            for (;;) {
                skip_space();
                if (at_end()) return error("EOF while parsing an object");
                if (peek() != '"') return error("key must be a string");
                take();
                auto name = string_body();
                if (!name) return std::unexpected(std::move(name.error()));
                if (!seen.insert(*name).second) return error(fmt::format("the name `{}` is given twice", *name));
                skip_space();
                if (at_end()) return error("EOF while parsing an object");
                if (peek() != ':') return error("expected `:`");
                take();
                skip_space();
                if (at_end()) return error("EOF while parsing a value");
                if (peek() != '"') return error(invalid_type("a string"));
                take();
                auto value = string_body();
                if (!value) return std::unexpected(std::move(value.error()));
                entries.emplace_back(std::move(*name), std::move(*value));
                skip_space();
                if (at_end()) return error("EOF while parsing an object");
                char next = take();
                if (next == '}') break;
                if (next != ',') return error("expected `,` or `}`");
            }
        }
        skip_space();
        if (!at_end()) {
            take();
            return error("trailing characters");
        }
        return entries;
    }

private:
    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }
    char take() {
        char c = text_[pos_++];
        if (c == '\n') {
            ++line_;
            column_ = 0;
        } else {
            ++column_;
        }
        return c;
    }
    void skip_space() {
        while (!at_end() && (peek() == ' ' || peek() == '\n' || peek() == '\r' || peek() == '\t')) take();
    }

    std::unexpected<std::string> error(std::string_view what) const {
        return hvx_core::fail(fmt::format("{} at line {} column {}", what, line_, column_));
    }

    // What stands where a string or object was expected, named like the JSON type it starts.
    std::string invalid_type(std::string_view expected) {
        char c = peek();
        std::string_view found = c == '{' ? "map" : c == '[' ? "sequence" : c == '"' ? "string"
                               : c == 't' || c == 'f' ? "boolean" : c == 'n' ? "null"
                               : c == '-' || (c >= '0' && c <= '9') ? "number" : "";
        take();
        if (found.empty()) return "expected value";
        return fmt::format("invalid type: {}, expected {}", found, expected);
    }

    std::optional<std::uint32_t> hex4() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_end()) return std::nullopt;
            char c = take();
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return std::nullopt;
            value = value << 4 | std::uint32_t(digit);
        }
        return value;
    }

    // After the opening quote; the text is known to be UTF-8 already.
    hvx_core::Result<std::string> string_body() {
        std::string out;
        for (;;) {
            if (at_end()) return error("EOF while parsing a string");
            char c = take();
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20)
                return error("control character (\\u0000-\\u001F) found while parsing a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_end()) return error("EOF while parsing a string");
            switch (take()) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    auto unit = hex4();
                    if (!unit) return error("invalid escape");
                    std::uint32_t cp = *unit;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return error("lone trailing surrogate in hex escape");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (at_end() || take() != '\\' || at_end() || take() != 'u')
                            return error("lone leading surrogate in hex escape");
                        auto low = hex4();
                        if (!low) return error("invalid escape");
                        if (*low < 0xDC00 || *low > 0xDFFF) return error("invalid unicode code point");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                    }
                    hvx_core::utf8::append(out, cp);
                    break;
                }
                default: return error("invalid escape");
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t column_ = 0;
};

}  // namespace

hvx_core::Result<StoreEntries> parse_store_file(std::string_view text) { return Reader(text).object(); }

std::string format_store_file(const StoreEntries& entries) {
    if (entries.empty()) return "{}";
    std::string out = "{";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ',';
        out += "\n  ";
        out += hvx_core::json::quoted(entries[i].first);
        out += ": ";
        out += hvx_core::json::quoted(entries[i].second);
    }
    out += "\n}";
    return out;
}

}  // namespace halvex::secrets
