// The file part of a watch-list page: the lines of a real watch-list file coloured as YAML, and
// the section as the harness reads it.
#include "screen_text.hpp"

#include <opc_ui/watch_list/sections.hpp>

#include <opc_core/watchlist/yaml.hpp>

#include <hvx_test/support.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using opc_ui::watch_list::file_lines;
using opc_ui::watch_list::YamlSpan;
using opc_ui::watch_list::yaml_line_spans;
using YamlTone = opc_ui::watch_list::YamlTone;

// Each expected list covers its line without gaps: joining the span texts gives the line back, so
// every blank must sit in some span. The indent is a Plain span of its own, while the blank after
// a colon belongs to the value, as in " 250".
TEST(WatchListPageFile, LinesAreColouredAsYaml) {
    struct Case {
        const char* line;
        std::vector<YamlSpan> spans;
    };
    // The edge cases are in the later rows. A flow mapping such as "{type: absolute}" is one
    // Punctuation span and its inner key is not split out, a "#" after the indent claims the rest
    // of the line even with a colon in it, text without a colon stays Plain, and an empty line has
    // no spans at all.
    const std::vector<Case> cases{
        {"  - node: Boiler.T1",
         {{"  ", YamlTone::Plain}, {"- ", YamlTone::Punctuation}, {"node", YamlTone::Key}, {":", YamlTone::Punctuation},
          {" Boiler.T1", YamlTone::String}}},
        {"    samplingInterval: 250", {{"    ", YamlTone::Plain}, {"samplingInterval", YamlTone::Key}, {":", YamlTone::Punctuation},
                                        {" 250", YamlTone::Number}}},
        {"  deadband: {type: absolute}", {{"  ", YamlTone::Plain}, {"deadband", YamlTone::Key}, {":", YamlTone::Punctuation},
                                           {" {type: absolute}", YamlTone::Punctuation}}},
        {"   # a note: not a key", {{"   ", YamlTone::Plain}, {"# a note: not a key", YamlTone::Comment}}},
        {"server:", {{"server", YamlTone::Key}, {":", YamlTone::Punctuation}}},
        {"just words", {{"just words", YamlTone::Plain}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(yaml_line_spans(c.line), c.spans) << c.line;
}

TEST(WatchListPageFile, LinesEndAtNewlinesWithoutTheirCarriageReturn) {
    // A newline ends a line and does not start another, so text closed by "\n" gives two lines
    // here and not an empty third.
    EXPECT_EQ(file_lines("a: 1\r\nb: 2\n"), (std::vector<std::string_view>{"a: 1", "b: 2"}));
    // A blank line in the middle is kept, which keeps line positions equal to the file's, and a
    // last line without a newline still counts.
    EXPECT_EQ(file_lines("a\n\nb"), (std::vector<std::string_view>{"a", "", "b"}));
    EXPECT_EQ(file_lines("a\rb"), (std::vector<std::string_view>{"a\rb"})) << "a lone CR is no line end";
}

TEST(WatchListPageFile, TheTitleIsTheFilesNameOrThePath) {
    EXPECT_EQ(opc_ui::watch_list::file_title("/plant/boiler.uawatch.yaml"), "boiler.uawatch.yaml");
    // These two paths have no usable last part, it being empty after the slash or "..", so the
    // whole path stands in as the title.
    EXPECT_EQ(opc_ui::watch_list::file_title("/plant/"), "/plant/");
    EXPECT_EQ(opc_ui::watch_list::file_title("/plant/.."), "/plant/..");
}

TEST(WatchListPageFile, ARealFileIsShownLineByLineUnderItsName) {
    hvx_test::TempDir dir;
    const std::filesystem::path path = dir / "boiler.uawatch.yaml";
    // Binary mode writes the "\r\n" pairs unchanged on every platform. The stream is a temporary,
    // so it is flushed and closed at the end of this statement, before the parser opens the file.
    std::ofstream(path, std::ios::binary) << "# made on the boiler server\r\n"
                                             "version: 1\r\n"
                                             "server:\r\n"
                                             "  applicationUri: urn:boiler\r\n"
                                             "namespaces:\r\n"
                                             "  plant: urn:boiler:plant\r\n"
                                             "subscription:\r\n"
                                             "  name: Boiler\r\n"
                                             "  publishingInterval: 250ms\r\n"
                                             "  lifetimeCount: 30\r\n"
                                             "items:\r\n"
                                             "  - node: plant:s=T1\r\n"
                                             "    label: Flow temperature\r\n";
    const auto loaded = opc_core::watchlist::yaml::parse_watch_list(path);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();

    tessel_ui::testing::Harness h{{.display = {700, 500}}};
    h.frame([&](tessel_ui::Ui& ui) { opc_ui::watch_list::file_section(ui, path.string(), loaded->text); });
    const std::vector<std::string> lines = h.text_lines_in(tessel_ui::Rect({0, 0}, {700, 500}));
    // The file has 13 lines and the title row comes on top. Stopping here when too few were drawn
    // keeps the indexing of lines[0], lines[1] and back() below within range.
    ASSERT_GE(lines.size(), 12u) << ::testing::PrintToString(lines);
    // The title and its note share one row. Texts are compared squeezed, without their blanks, so
    // the gap between the two does not matter.
    EXPECT_EQ(opc_ui_test::squeezed(lines[0]), "boiler.uawatch.yamlthefileondisk");
    EXPECT_EQ(lines[1].find('\r'), std::string::npos);
    EXPECT_EQ(opc_ui_test::squeezed(lines[1]), "#madeontheboilerserver");
    EXPECT_EQ(opc_ui_test::squeezed(lines.back()), "label:Flowtemperature");

    const tessel_ui::Rect text = h.rect("watch-file-text");
    const tessel_ui::theme::Colours& c = tessel_ui::theme::DARK;
    // A strip 20 high from the top of the text area stands for the first line, the comment.
    // Finding the comment colour but not the key colour in it shows that the line was not split
    // into a key and a value.
    const tessel_ui::Rect comment_line({text.min.x, text.min.y}, {text.max.x, text.min.y + 20});
    EXPECT_TRUE(tessel_ui::testing::painted_in(h, c.code_comment, comment_line));
    EXPECT_FALSE(tessel_ui::testing::painted_in(h, c.code_key, comment_line));
    EXPECT_TRUE(tessel_ui::testing::painted_in(h, c.code_number, text)) << "lifetimeCount's 30";
}

}  // namespace
