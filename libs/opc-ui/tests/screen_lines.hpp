// What a harness frame shows, line by line as the tests compare it: every line without blanks and
// icon glyphs, a search for a squeezed text among them, all of them for a failure message, and all
// of them run together, so that a wrapped sentence reads whole.
#pragma once

#include "screen_text.hpp"

#include <tessel_ui_testing/harness.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace opc_ui_test {

inline std::vector<std::string> screen_lines(const tessel_ui::testing::Harness& harness) {
    std::vector<std::string> out;
    for (const std::string& line : harness.text_lines_in(tessel_ui::Rect{{0, 0}, {10'000, 10'000}}))
        out.push_back(squeezed(line));
    return out;
}

inline bool screen_reads(const tessel_ui::testing::Harness& harness, std::string_view squeezed_text) {
    for (const std::string& line : screen_lines(harness))
        if (line.find(squeezed_text) != std::string::npos) return true;
    return false;
}

inline std::string screen_text(const tessel_ui::testing::Harness& harness) {
    std::string out;
    for (const std::string& line : screen_lines(harness)) out += line + "\n";
    return out;
}

inline std::string screen_joined(const tessel_ui::testing::Harness& harness) {
    std::string out;
    for (const std::string& line : screen_lines(harness)) out += line;
    return out;
}

}  // namespace opc_ui_test
