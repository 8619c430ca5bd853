#include <hvx_core/thousands.hpp>

namespace hvx_core::thousands {

std::string grouped_digits(std::string_view digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string grouped(std::uint64_t n) { return grouped_digits(std::to_string(n)); }

std::string grouped_signed(std::int64_t n) {
    // Through unsigned so that the most negative number has a size too.
    const std::uint64_t size = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    // Appended: g++ 12 at -O3 reports "-" + std::string as a copy past any object's size (a false
    // positive of its std::string paths).
    std::string out(n < 0 ? "-" : "");
    out += grouped(size);
    return out;
}

}  // namespace hvx_core::thousands
