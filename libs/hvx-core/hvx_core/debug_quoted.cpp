#include <hvx_core/debug_quoted.hpp>

#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <unicode/uchar.h>

namespace hvx_core {
namespace {

// Whether the character reads as itself: ICU's printable set (no control, format, surrogate,
// private-use or unassigned character), no white space but the plain space, and no mark that
// would join the character before it.
bool shown_as_is(char32_t c) {
    const auto code = UChar32(c);
    if (c == U' ') return true;
    return u_isprint(code) && !unicode::is_white_space(c) && !u_hasBinaryProperty(code, UCHAR_GRAPHEME_EXTEND);
}

}  // namespace

std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const utf8::Scalar step = utf8::scalar_at(text, at);
        const std::string_view character = text.substr(at, step.length);
        at += step.length;
        if (!step.valid) {
            out += fmt::format("\\x{:02X}", unsigned(static_cast<unsigned char>(step.value)));
            continue;
        }
        switch (step.value) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\n': out += "\\n"; break;
            case U'\r': out += "\\r"; break;
            case U'\t': out += "\\t"; break;
            case U'\0': out += "\\0"; break;
            default:
                if (shown_as_is(step.value)) out += character;
                else out += fmt::format("\\u{{{:x}}}", std::uint32_t(step.value));
        }
    }
    out += '"';
    return out;
}

}  // namespace hvx_core
