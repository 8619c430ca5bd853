#include <hvx_core/case_map.hpp>

#include <hvx_core/utf8.hpp>

#include <unicode/ucasemap.h>

#include <climits>
#include <memory>

namespace hvx_core {
namespace {

// ucasemap_utf8ToLower or ucasemap_utf8ToUpper.
using CaseMapping = std::int32_t (*)(const UCaseMap*, char*, std::int32_t, const char*, std::int32_t, UErrorCode*);

std::string map_case(std::string_view text, CaseMapping mapping) {
    if (text.empty() || text.size() > std::size_t(INT32_MAX) / 4 || !utf8::valid(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: no language-specific rules (no Turkish dotless i).
    std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), &ucasemap_close);
    if (U_FAILURE(status)) return std::string(text);
    // Case mapping can grow a text (U+0130 lower-cases, "ß" upper-cases to two characters); the
    // first try is usually enough, the second uses the length the mapper asked for.
    std::string out(text.size() + 16, '\0');
    auto written = mapping(map.get(), out.data(), std::int32_t(out.size()), text.data(), std::int32_t(text.size()),
                           &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.assign(std::size_t(written), '\0');
        written = mapping(map.get(), out.data(), std::int32_t(out.size()), text.data(), std::int32_t(text.size()),
                          &status);
    }
    if (U_FAILURE(status)) return std::string(text);
    out.resize(std::size_t(written));
    return out;
}

}  // namespace

std::string to_lower(std::string_view text) { return map_case(text, &ucasemap_utf8ToLower); }

std::string to_upper(std::string_view text) { return map_case(text, &ucasemap_utf8ToUpper); }

}  // namespace hvx_core
