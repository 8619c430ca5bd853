#include <halvex/demo/decoder/rows.hpp>

#include <array>
#include <utility>

namespace halvex::demo::decode {

void push_row(Rows& rows, std::string_view name, std::string value) {
    rows.push_back(Row{std::string(name), std::move(value)});
}

Rows verdict_only(std::string verdict) {
    Rows rows;
    push_row(rows, "result", std::move(verdict));
    return rows;
}

bool is_failure(std::string_view verdict) {
    constexpr std::array<std::string_view, 2> anywhere{"wrong", "does not match"};
    // An id that no decoder answers to is a failure as well: nothing was decoded.
    constexpr std::array<std::string_view, 4> leading{"not", "truncated", "too short", "unknown mode"};
    for (const std::string_view word : anywhere)
        if (verdict.find(word) != std::string_view::npos) return true;
    for (const std::string_view word : leading)
        if (verdict.starts_with(word)) return true;
    return false;
}

}  // namespace halvex::demo::decode
