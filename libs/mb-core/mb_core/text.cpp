#include <mb_core/text.hpp>

#include <unicode/uchar.h>

namespace mb_core::text {

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

namespace {

// Length of the white space scalar at the front of `s`, 0 when there is none.
std::size_t space_at(std::string_view s) {
    const Scalar sc = next_scalar(s);
    return sc.valid && is_white_space(sc.value) ? sc.length : 0;
}

// Length of the white space scalar that ends `s`, 0 when there is none.
std::size_t space_before_end(std::string_view s) {
    for (std::size_t len = 1; len <= 4 && len <= s.size(); ++len) {
        const std::string_view tail = s.substr(s.size() - len);
        const Scalar sc = next_scalar(tail);
        if (sc.valid && sc.length == len) return is_white_space(sc.value) ? len : 0;
    }
    return 0;
}

}  // namespace

std::string_view trim(std::string_view t) {
    while (std::size_t n = space_at(t)) t.remove_prefix(n);
    while (std::size_t n = space_before_end(t)) t.remove_suffix(n);
    return t;
}

std::vector<std::string_view> split_white_space(std::string_view t) {
    std::vector<std::string_view> parts;
    std::size_t start = 0, i = 0;
    while (i < t.size()) {
        if (std::size_t n = space_at(t.substr(i))) {
            if (i > start) parts.push_back(t.substr(start, i - start));
            i += n;
            start = i;
        } else {
            i += next_scalar(t.substr(i)).length;
        }
    }
    if (i > start) parts.push_back(t.substr(start, i - start));
    return parts;
}

}  // namespace mb_core::text
