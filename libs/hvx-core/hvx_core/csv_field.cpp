#include <hvx_core/csv_field.hpp>

namespace hvx_core {

namespace {

bool formula_start(std::string_view text) {
    return !text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos;
}

bool guarded_start(std::string_view text) {
    return text.size() > 1 && text.front() == '\'' && (text[1] == '\'' || formula_start(text.substr(1)));
}

std::size_t digits(std::string_view text, std::size_t at) {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - from;
}

// Sign, digits with an optional fraction (or a fraction alone), optional exponent.
bool plain_number(std::string_view text) {
    std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t whole = digits(text, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        fraction = digits(text, at + 1);
        at += 1 + fraction;
    }
    if (whole + fraction == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const std::size_t exponent = digits(text, at);
        if (exponent == 0) return false;
        at += exponent;
    }
    return at == text.size();
}

void append_quoted(std::string& out, std::string_view field, bool formula_guard) {
    out += '"';
    if (formula_guard && needs_formula_guard(field)) out += '\'';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

bool needs_formula_guard(std::string_view text) { return formula_start(text) || guarded_start(text); }

void append_csv_field(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    append_quoted(out, field, false);
}

void append_quoted_text_field(std::string& out, std::string_view text) { append_quoted(out, text, true); }

void append_text_field(std::string& out, std::string_view text) {
    if (!needs_formula_guard(text)) {
        append_csv_field(out, text);
        return;
    }
    std::string guarded = "'";
    guarded += text;
    append_csv_field(out, guarded);
}

void append_value_field(std::string& out, std::string_view text) {
    if (plain_number(text))
        out += text;
    else
        append_text_field(out, text);
}

std::string_view unguard_text_field(std::string_view field) {
    if (guarded_start(field)) field.remove_prefix(1);
    return field;
}

std::string csv_field(std::string_view field) {
    std::string out;
    append_csv_field(out, field);
    return out;
}

}  // namespace hvx_core
