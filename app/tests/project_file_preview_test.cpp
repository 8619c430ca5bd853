// The project file preview: each line of the file cut into coloured parts, and the preview drawn
// in frames of the headless harness, where a long file lays out only the lines in view.
#include "fusion/project_file_preview.hpp"

#include <tessel_ui/fonts.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <imgui.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

namespace halvex_test {
namespace {

using tessel_ui::testing::painted_in;
using tessel_ui::widgets::docview::Token;
using Kind = tessel_ui::widgets::docview::TokenKind;
using Parts = std::vector<std::pair<std::string, Kind>>;

constexpr Kind plain = Kind::Plain;
constexpr Kind key = Kind::Key;
constexpr Kind punct = Kind::Punctuation;
constexpr Kind comment = Kind::Comment;
constexpr Kind string = Kind::String;
constexpr Kind number = Kind::Number;

// One line of a project file and the parts expected from it. The parts put together must give the
// line again, blanks included. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores and must not occur twice.
struct LineCase {
    const char* name;
    const char* line;
    Parts parts;
};

// A dash counts as a list mark only with a blank after it, so "-5" and a lone "-" stay plain. A
// key ends at the first colon that has a blank after it or ends the line: "a: b: c" gives the key
// "a" and the value "b: c", while "url:opc.tcp" has no key. A value is a number only as a whole:
// "+7" is one, "+-7" and "1 " are not, and "1e999" is one although it is too large for a double.
const LineCase line_cases[] = {
    {"list_item_key_value", "  - id: bench", {{"  ", plain}, {"- ", punct}, {"id", key}, {": ", punct}, {"bench", plain}}},
    {"integer", "version: 1", {{"version", key}, {": ", punct}, {"1", number}}},
    {"quoted_string_keeps_its_quotes", "label: \"Plant floor\"", {{"label", key}, {": ", punct}, {"\"Plant floor\"", string}}},
    {"words_stay_plain", "name: Plant floor", {{"name", key}, {": ", punct}, {"Plant floor", plain}}},
    {"block_key", "tags:", {{"tags", key}, {":", punct}}},
    {"indented_block_key_in_an_item", "  - tags:", {{"  ", plain}, {"- ", punct}, {"tags", key}, {":", punct}}},
    {"comment", "# Halvex project", {{"# Halvex project", comment}}},
    {"indented_comment", "    # tolerance: 1", {{"    ", plain}, {"# tolerance: 1", comment}}},
    {"flow_mapping_after_a_key", "label: {a: b}", {{"label", key}, {": ", punct}, {"{a: b}", plain}}},
    {"flow_mapping_alone", "{a: b}", {{"{a: b}", plain}}},
    {"quote_in_the_key_part", "\"odd\": 1", {{"\"odd\": 1", plain}}},
    {"first_colon_and_blank_splits", "a: b: c", {{"a", key}, {": ", punct}, {"b: c", plain}}},
    {"colon_without_blank_is_no_key", "url:opc.tcp", {{"url:opc.tcp", plain}}},
    {"colon_inside_the_value", "url: opc.tcp://host:4840", {{"url", key}, {": ", punct}, {"opc.tcp://host:4840", plain}}},
    {"plain_item", "- pump", {{"- ", punct}, {"pump", plain}}},
    {"dash_alone", "-", {{"-", plain}}},
    {"dash_and_blank", "- ", {{"- ", punct}}},
    {"dash_without_blank", "-5", {{"-5", plain}}},
    {"empty_value", "eu: ", {{"eu", key}, {": ", punct}}},
    {"empty_line", "", {}},
    {"blanks_only", "   ", {{"   ", plain}}},
    {"unicode_white_space_leads", "\u3000id: a", {{"\u3000", plain}, {"id", key}, {": ", punct}, {"a", plain}}},
    {"negative_float_with_exponent", "tolerance: -2.5e3", {{"tolerance", key}, {": ", punct}, {"-2.5e3", number}}},
    {"fraction_without_integer", "tolerance: .5", {{"tolerance", key}, {": ", punct}, {".5", number}}},
    {"leading_plus", "reg: +7", {{"reg", key}, {": ", punct}, {"+7", number}}},
    {"plus_then_minus", "reg: +-7", {{"reg", key}, {": ", punct}, {"+-7", plain}}},
    {"float_words", "x: inf", {{"x", key}, {": ", punct}, {"inf", number}}},
    {"nan_with_payload_is_no_float", "x: nan(1)", {{"x", key}, {": ", punct}, {"nan(1)", plain}}},
    {"hex_is_no_float", "reg: 0x10", {{"reg", key}, {": ", punct}, {"0x10", plain}}},
    {"trailing_blank_is_no_float", "unit: 1 ", {{"unit", key}, {": ", punct}, {"1 ", plain}}},
    {"out_of_range_is_still_a_float", "x: 1e999", {{"x", key}, {": ", punct}, {"1e999", number}}},
};

class YamlLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(YamlLine, CutsIntoTheseColouredParts) {
    const std::string_view line = GetParam().line;
    std::vector<Token> tokens;
    halvex::fusion::yaml_line_tokens(line, tokens);
    Parts got;
    // The end of the last part seen. Each part has to start exactly there, and at the end it has
    // to equal the length of the line; an empty line passes with no parts at all. Positions count
    // bytes: the wide blank U+3000 takes three in UTF-8, so the key after it starts at 3.
    std::size_t covered = 0;
    for (const Token& t : tokens) {
        EXPECT_EQ(t.start, covered) << "parts leave a gap or overlap";
        covered = t.end;
        got.emplace_back(std::string(line.substr(t.start, t.end - t.start)), t.kind);
    }
    EXPECT_EQ(covered, line.size()) << "the parts do not reach the end of the line";
    EXPECT_EQ(got, GetParam().parts);
}

// Names the tests after their cases, so a failure shows the case and not just an index.
INSTANTIATE_TEST_SUITE_P(Lines, YamlLine, ::testing::ValuesIn(line_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The band of line `i` (from 0) of a preview filling the window unscrolled: 12 points of margin,
// then 20 a line.
tessel_ui::Rect line_band(std::size_t i) {
    const float top = 12 + 20 * float(i);
    return tessel_ui::Rect({0, top}, {1280, top + 20});
}

// Five lines with Windows line ends. The carriage return must neither be shown nor become part of
// a value, or "version: 1" would not end in a number.
constexpr std::string_view sample =
    "# Halvex project\r\n"
    "version: 1\r\n"
    "name: \"Plant floor\"\r\n"
    "tags:\r\n"
    "  - id: bench\r\n";

TEST(ProjectFilePreview, ShowsEachLineInItsBandInTheThemesColours) {
    // Both themes are run because the colours are looked up in the theme, and a fixed colour could
    // pass in one of them.
    for (const bool dark : {true, false}) {
        tessel_ui::testing::Harness h({.dark = dark});
        const tessel_ui::theme::Colours& c = dark ? tessel_ui::theme::DARK : tessel_ui::theme::LIGHT;
        const auto body = [](tessel_ui::Ui& ui) { halvex::fusion::project_file_preview(ui, sample); };
        h.frame(body);
        h.frame(body);
        // text_in gives the characters without blanks, so neither the indent nor the space after a
        // colon appears here.
        const std::vector<std::string> want{"#Halvexproject", "version:1", "name:\"Plantfloor\"", "tags:", "-id:bench"};
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(h.text_in(line_band(i)), want[i]) << "line " << i << (dark ? " dark" : " light");
        EXPECT_TRUE(h.text_in(line_band(5)).empty());  // the final line end opens no line
        // The text starts 16 points in.
        EXPECT_TRUE(h.text_in(tessel_ui::Rect({0, 0}, {12, 800})).empty());
        const tessel_ui::Rect band = line_band(1);
        // The strip runs from 12 to 22 and the text starts at 16, so just the first letter of
        // "version" falls into it.
        EXPECT_EQ(h.text_in(tessel_ui::Rect({12, band.min.y}, {22, band.max.y})), "v");

        EXPECT_TRUE(painted_in(h, c.code_comment, line_band(0)));
        EXPECT_TRUE(painted_in(h, c.code_key, line_band(1)));
        EXPECT_TRUE(painted_in(h, c.code_number, line_band(1)));
        EXPECT_TRUE(painted_in(h, c.code_string, line_band(2)));
        EXPECT_TRUE(painted_in(h, c.code_punctuation, line_band(4)));
        EXPECT_TRUE(painted_in(h, c.text, line_band(4)));  // "bench"
        // These two make sure that a colour stays out of lines where it has no place; the checks
        // above would also pass if each line used every colour.
        EXPECT_FALSE(painted_in(h, c.code_key, line_band(0)));
        EXPECT_FALSE(painted_in(h, c.code_string, line_band(1)));
    }
}

// A project of 10,000 tags writes some 60,000 lines (no two alike here, so each line shown is a
// layout of its own); the preview lays out the forty-odd in view.
std::string long_project(std::size_t tags) {
    std::string text = "# Halvex project\nversion: 1\nname: Big\ntags:\n";
    for (std::size_t i = 0; i < tags; ++i)
        text += ::fmt::format("  - id: tag-{0}\n    connection: plc-{0}\n    unit: {0}\n    reg: {0}\n    eu: bar-{0}\n", i);
    return text;
}

TEST(ProjectFilePreview, ALongFileLaysOutOnlyTheLinesInView) {
    const std::string text = long_project(10'000);
    tessel_ui::testing::Harness h;
    const auto body = [&](tessel_ui::Ui& ui) { halvex::fusion::project_file_preview(ui, text); };
    h.frame(body);
    h.frame(body);
    // The window is 800 points high: 39 lines and parts of two more, each laid out on its own.
    EXPECT_GE(h.ctx().fonts().cached_layouts(), 40u);
    EXPECT_LE(h.ctx().fonts().cached_layouts(), 60u);
    EXPECT_EQ(h.text_in(line_band(4)), "-id:tag-0");

    // Scrolled to the end, the last line sits above the bottom margin.
    h.move_mouse({640, 400});
    // Runs a frame with the pointer at its new place first, because ImGui sends the wheel to the
    // window under the pointer.
    h.frame(body);
    // A negative value scrolls down. The amount is far more than the file needs, and the scroll
    // position is held at the end.
    ImGui::GetIO().MouseWheel = -1e6f;
    h.frame(body);
    h.frame(body);
    h.frame(body);
    EXPECT_GE(h.ctx().fonts().cached_layouts(), 40u);
    // The same limit after scrolling shows that the layouts from the top were let go: 40 from
    // there and 40 from the end would make 80.
    EXPECT_LE(h.ctx().fonts().cached_layouts(), 60u);
    const std::vector<std::string> shown = h.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800}));
    // Must stop the test when nothing is shown, because back() on an empty list is undefined.
    ASSERT_FALSE(shown.empty());
    // The tags are numbered from 0, so the last of the 10,000 is 9999, and "eu" is the last line
    // written for a tag.
    EXPECT_EQ(shown.back(), "eu:bar-9999");
    EXPECT_EQ(shown[shown.size() - 2], "reg:9999");
}

}  // namespace
}  // namespace halvex_test
