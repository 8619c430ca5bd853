#include <hvx_core/csv_field.hpp>

namespace hvx_core {

namespace {

void append_quoted(std::string& out, std::string_view field, bool formula_guard) {
    out += '"';
    if (formula_guard && !field.empty() && std::string_view("=+-@").find(field.front()) != std::string_view::npos) out += '\'';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

void append_csv_field(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    append_quoted(out, field, false);
}

void append_quoted_text_field(std::string& out, std::string_view text) { append_quoted(out, text, true); }

std::string csv_field(std::string_view field) {
    std::string out;
    append_csv_field(out, field);
    return out;
}

}  // namespace hvx_core
