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

}  // namespace hvx_core::thousands
