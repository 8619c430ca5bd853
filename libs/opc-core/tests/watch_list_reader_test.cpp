/*
 * Checks the watch-list reader by the exact error it gives, line number included, or by the list
 * it builds. Most cases start from one small valid document, replace a few of its lines and run
 * through a single parameterised test. Separate tests cover a root that is not a mapping, the
 * typed form of the errors, and a document using the looser spellings the reader accepts. The last
 * tests go through real files in a temporary directory, where the error becomes a string that
 * starts with the path.
 */
#include <opc_core/watchlist/yaml.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace opc_core;
using namespace opc_core::watchlist;

// Eleven lines; the cases below replace some of them (an empty line keeps the numbering of the
// lines after it, a replacement with several lines moves them down).
const std::vector<std::string> base_lines{
    "# Tamsel watch list. NodeIds are stored by namespace URI, never by index.",  // 1
    "version: 1",                                                                 // 2
    "server:",                                                                    // 3
    "  applicationUri: urn:s",                                                    // 4
    "namespaces:",                                                                // 5
    "  plc: urn:plc",                                                             // 6
    "subscription:",                                                              // 7
    "  name: S",                                                                  // 8
    "  publishingInterval: 500ms",                                                // 9
    "items:",                                                                     // 10
    "  - node: plc:i=5",                                                          // 11
};

std::string document(const std::vector<std::pair<std::size_t, std::string>>& edits) {
    std::vector<std::string> lines = base_lines;
    for (const auto& [number, text] : edits) lines.at(number - 1) = text;
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

// A case is the base document plus its edits. Edits are applied in order, so a second edit of the
// same line would win.
struct ReadCase {
    const char* name;
    std::vector<std::pair<std::size_t, std::string>> edits;
    const char* error;  // nullptr: the document reads
};

// Shared by two cases, one of which also has a bad deadband on the following line: getting this
// same text in both shows that the node error is reported first.
const char* const index_refused =
    "line 11: `node`: a namespace index is not stored: write `alias:<identifier>` or `nsu=<uri>;<identifier>`";

const ReadCase read_cases[] = {
    {"base", {}, nullptr},
    // version
    {"version_2", {{2, "version: 2"}}, "line 2: watch-list version 2 is not supported (this reader reads version 1)"},
    {"version_leading_zero", {{2, "version: 01"}}, nullptr},
    {"version_plus", {{2, "version: +1"}}, nullptr},
    {"version_fraction", {{2, "version: 1.0"}}, "line 2: `version`: `1.0` is not a whole number"},
    {"version_negative", {{2, "version: -1"}}, "line 2: `version`: `-1` is not a whole number"},
    {"version_absent", {{2, ""}}, "line 3: `version` is missing"},
    {"version_null", {{2, "version: ~"}}, "line 2: `version` is missing"},
    // server and namespaces
    {"server_not_mapping", {{3, "server: urn:s"}, {4, ""}}, "line 3: `server`: expected a mapping"},
    {"application_uri_absent", {{4, "  uri: urn:s"}}, "line 4: `applicationUri` is missing"},
    {"application_uri_list", {{4, "  applicationUri: [a]"}}, "line 4: `applicationUri`: expected text"},
    {"namespaces_list", {{5, "namespaces: [plc]"}, {6, ""}},
     "line 5: `namespaces`: expected a mapping of alias to URI"},
    {"alias_digit_first", {{6, "  1plc: urn:plc"}},
     "line 6: `namespaces`: `1plc` is not a valid alias (letters, digits, `_`, `-`; not first a digit)"},
    {"alias_dash_first", {{6, "  -plc: urn:plc"}},
     "line 6: `namespaces`: `-plc` is not a valid alias (letters, digits, `_`, `-`; not first a digit)"},
    {"empty_uri", {{6, "  plc: \"\""}}, "line 6: `namespaces`: the alias `plc` has an empty URI"},
    {"null_uri", {{6, "  plc:"}}, "line 6: `namespaces`: expected text"},
    {"no_namespaces", {{5, ""}, {6, ""}}, nullptr},  // an undeclared alias is found when resolving
    // subscription
    {"subscription_absent", {{7, ""}, {8, ""}, {9, ""}}, "line 2: `subscription` is missing"},
    {"name_absent", {{8, ""}}, "line 9: `name` is missing"},
    {"interval_without_unit", {{9, "  publishingInterval: 500"}},
     "line 9: `publishingInterval`: `500` needs a unit: `ms` or `s` (for example `500ms`)"},
    {"interval_negative", {{9, "  publishingInterval: -5ms"}},
     "line 9: `publishingInterval`: `-5ms` is not a duration such as `500ms` or `2s`"},
    {"interval_infinite", {{9, "  publishingInterval: infms"}},
     "line 9: `publishingInterval`: `infms` is not a duration such as `500ms` or `2s`"},
    {"interval_nan", {{9, "  publishingInterval: nans"}},
     "line 9: `publishingInterval`: `nans` is not a duration such as `500ms` or `2s`"},
    // Finite in seconds, infinite in milliseconds.
    {"interval_product_overflows", {{9, "  publishingInterval: 1e308s"}},
     "line 9: `publishingInterval`: `1e308s` is not a duration such as `500ms` or `2s`"},
    {"interval_unit_alone", {{9, "  publishingInterval: ms"}},
     "line 9: `publishingInterval`: `ms` is not a duration such as `500ms` or `2s`"},
    {"keep_alive_too_large", {{9, "  publishingInterval: 500ms\n  keepAliveCount: 4294967296"}},
     "line 10: `keepAliveCount`: `4294967296` is not a whole number"},
    {"lifetime_largest", {{9, "  publishingInterval: 500ms\n  lifetimeCount: 4294967295"}}, nullptr},
    // items
    {"items_absent", {{10, ""}, {11, ""}}, "line 2: `items` is missing"},
    {"items_null", {{11, ""}}, nullptr},
    {"items_empty_flow", {{10, "items: []"}, {11, ""}}, nullptr},
    {"items_scalar", {{10, "items: abc"}, {11, ""}}, "line 10: `items`: expected a list"},
    {"item_scalar", {{11, "  - i=85"}}, "line 11: `items`: each item is a mapping with at least `node`"},
    {"item_without_node", {{11, "  - label: x"}}, "line 11: `node` is missing"},
    {"item_node_list", {{11, "  - node: [a]"}}, "line 11: `node`: expected text"},
    {"item_node_index", {{11, "  - node: ns=2;i=5"}}, index_refused},
    // The node is checked first.
    {"item_node_before_deadband", {{11, "  - node: ns=2;i=5\n    deadband: 5"}}, index_refused},
    {"deadband_percent_high", {{11, "  - node: i=1\n    deadband: { percent: 101 }"}},
     "line 12: `deadband`: percent is between 0 and 100"},
    {"deadband_absolute_negative", {{11, "  - node: i=1\n    deadband: { absolute: -1 }"}},
     "line 12: `deadband`: `-1` is not a number that is zero or more"},
    {"deadband_scalar", {{11, "  - node: i=1\n    deadband: 5"}},
     "line 12: `deadband`: expected `{ absolute: <number> }` or `{ percent: <number> }`"},
    {"deadband_both", {{11, "  - node: i=1\n    deadband: { absolute: 1, percent: 2 }"}},
     "line 12: `deadband`: `absolute` and `percent` cannot both be set"},
    {"deadband_neither", {{11, "  - node: i=1\n    deadband: { other: 1 }"}},
     "line 12: `deadband`: expected `absolute` or `percent`"},
    {"deadband_null", {{11, "  - node: i=1\n    deadband: ~"}}, nullptr},
    // In block form the percent stands on its own line.
    {"deadband_block_percent_line", {{11, "  - node: i=1\n    deadband:\n      percent: 101"}},
     "line 13: `deadband`: percent is between 0 and 100"},
    {"label_list", {{11, "  - node: i=1\n    label: [a]"}}, "line 12: `label`: expected text"},
    {"sampling_without_unit", {{11, "  - node: i=1\n    sampling: 5"}},
     "line 12: `sampling`: `5` needs a unit: `ms` or `s` (for example `500ms`)"},
    {"queue_negative", {{11, "  - node: i=1\n    queue: -1"}}, "line 12: `queue`: `-1` is not a whole number"},
    {"unknown_keys", {{1, "extra: 1"}, {4, "  applicationUri: urn:s\n  vendor: x"}, {11, "  - node: i=1\n    x: y"}},
     nullptr},
    // The YAML reader's refusals
    {"anchor", {{4, "  applicationUri: &a urn:s"}}, "line 4: an anchor is not supported in a watch list"},
    {"tab", {{4, "\tapplicationUri: urn:s"}}, "line 4: a tab is used for indentation; use spaces"},
    {"second_document", {{11, "  - node: i=1\n---"}}, "line 12: a second document is not supported in a watch list"},
    {"deep_flow", {{11, "  - node: i=1\n    label: " + std::string(65, '[') + std::string(65, ']')}},
     "line 12: the values are nested more than 64 levels deep"},
    {"item_after_the_document", {{11, "  - node: i=1\n- b"}}, "line 12: unexpected indentation or text after the document"},
};

// Empty on purpose: it only carries the parameter type, so that each table entry runs and fails as
// a test of its own.
class ReadWatchList : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadWatchList, ReadsOrNamesTheLine) {
    const ReadCase& c = GetParam();
    // The base lines are read only while the test runs, so the case table can hold just the edits.
    auto got = yaml::read_watch_list(document(c.edits));
    if (c.error) {
        // Stops here on success, since there would be no error to read on the next line.
        ASSERT_FALSE(got) << "read a list that should fail";
        EXPECT_EQ(got.error().message(), c.error);
    } else {
        // The message is evaluated only when the expectation fails, so `error()` is not called on
        // a list that read correctly.
        EXPECT_TRUE(got) << got.error().message();
    }
}

// The case name becomes the last part of the test name. GoogleTest requires these names to be
// unique within the suite and made of letters, digits and underscores, so new cases have to follow
// that.
INSTANTIATE_TEST_SUITE_P(Documents, ReadWatchList, testing::ValuesIn(read_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A document with only a comment, an empty one and a top-level list all get the same message,
// which tells the user which keys to write.
TEST(ReadWatchList, RootThatIsNoMappingNamesTheKeys) {
    const char* const text = "the document must be a mapping with `version`, `server`, `subscription` and `items`";
    for (const char* document : {"# Tamsel watch list. NodeIds are stored by namespace URI, never by index.\n", "",
                                 "\n\n- a\n"}) {
        auto got = yaml::read_watch_list(document);
        ASSERT_FALSE(got) << document;
        const std::size_t line = std::string_view(document).starts_with('\n') ? 3 : 1;
        EXPECT_EQ(got.error(), WatchListError::syntax(text, line)) << document;
    }
}

TEST(ReadWatchList, ErrorsCarryTheirKind) {
    auto version = yaml::read_watch_list(document({{2, "version: 3"}}));
    ASSERT_FALSE(version);
    // The extra parentheses are needed: the preprocessor splits macro arguments at commas inside
    // braces, so `Version{3, 2}` would otherwise count as two arguments.
    EXPECT_EQ(version.error(), (WatchListError{WatchListError::Version{3, 2}}));
    auto missing = yaml::read_watch_list(document({{8, ""}}));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), WatchListError::missing("name", 9));
    auto anchor = yaml::read_watch_list(document({{4, "  applicationUri: *a"}}));
    ASSERT_FALSE(anchor);
    EXPECT_EQ(anchor.error(), (WatchListError{WatchListError::Unsupported{"an alias", 4}}));
}

// More than the writer produces: seconds, comments, quotes, flow forms, any key order.
TEST(ReadWatchList, TakesEveryFormTheSubsetAllows) {
    // Starts with a byte order mark and a `---` line, both of which are skipped. The list items
    // sit at the same indentation as `items:`. In `urn:s#1` the `#` belongs to the text because no
    // space stands before it, while ` # a comment` is dropped. Two single quotes inside a
    // single-quoted text stand for one. The alias `plant` is used before `namespaces` declares it,
    // so reading does not depend on key order.
    const std::string text =
        "\xEF\xBB\xBF---\n"
        "items:\n"
        "- label: 'Tank ''A'''   # a comment\n"
        "  node: \"plant:s=Tank#1\"\n"
        "  sampling: 1.5 s\n"
        "  queue: 007\n"
        "  deadband:\n"
        "    absolute: -0\n"
        "- { node: nsu=urn:x:y;i=5, deadband: { percent: 100 }, sampling: 0.25ms }\n"
        "subscription: { name: Main, publishingInterval: 2s, keepAliveCount: +10 }\n"
        "namespaces: { plant: \"urn:plant\" }\n"
        "server:\n"
        "  applicationUri: urn:s#1\n"
        "version: 1\n";
    auto got = yaml::read_watch_list(text);
    ASSERT_TRUE(got) << got.error().message();

    // Expected values are in the units of the model: 2s becomes 2000 ms, 1.5 s becomes 1500 ms and
    // 0.25ms stays a fraction. The queue 007 is decimal 7, +10 is 10, and the deadband -0 compares
    // equal to 0.
    WatchList want;
    want.application_uri = "urn:s#1";
    want.namespaces = {{"plant", "urn:plant"}};
    want.subscription_name = "Main";
    want.publishing_interval_ms = 2000;
    want.keep_alive_count = 10;
    want.items = {
        WatchItem{NodeRef{NodeRef::Alias{"plant", std::string("Tank#1")}}, "Tank 'A'", 1500, 7,
                  Deadband{Deadband::Absolute{0}}},
        WatchItem{NodeRef{NodeRef::Uri{"urn:x:y", std::uint32_t{5}}}, std::nullopt, 0.25, std::nullopt,
                  Deadband{Deadband::Percent{100}}},
    };
    EXPECT_EQ(*got, want);
}

// The result holds both the parsed list and the file's text. The text must keep its byte order
// mark, even though the parser skips it, so that it still equals the bytes on disk.
TEST(ParseWatchList, ReadsAFileAndKeepsItsTextAsItWas) {
    hvx_test::TempDir dir;
    const std::string text = "\xEF\xBB\xBF" + document({});
    hvx_test::write_text(dir / "plant.uawatch.yaml", text);
    auto got = yaml::parse_watch_list(dir / "plant.uawatch.yaml");
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->text, text);
    EXPECT_EQ(got->list.subscription_name, "S");
}

// Once a file is involved the error is a plain string, and the path goes first whether opening,
// decoding or reading the list failed.
TEST(ParseWatchList, ErrorsStartWithThePath) {
    hvx_test::TempDir dir;
    const auto missing = dir / "missing.uawatch.yaml";
    EXPECT_EQ(yaml::parse_watch_list(missing).error(), missing.string() + ": No such file or directory");

    // The byte 0xE9 is é in Latin-1. In UTF-8 it opens a three-byte sequence, and the newline
    // after it breaks that sequence, so the file is refused before its content is looked at.
    hvx_test::write_text(dir / "latin1.uawatch.yaml", "version: 1\nserver:\n  applicationUri: caf\xE9\n");
    EXPECT_EQ(yaml::parse_watch_list(dir / "latin1.uawatch.yaml").error(),
              (dir / "latin1.uawatch.yaml").string() + ": stream did not contain valid UTF-8");

    // The reader's own message, with its line number, follows the path unchanged.
    hvx_test::write_text(dir / "old.uawatch.yaml", document({{2, "version: 2"}}));
    EXPECT_EQ(yaml::parse_watch_list(dir / "old.uawatch.yaml").error(),
              (dir / "old.uawatch.yaml").string() +
                  ": line 2: watch-list version 2 is not supported (this reader reads version 1)");

    // The path holds a byte that is not valid UTF-8. The message shows U+FFFD (EF BF BD) in its
    // place, so the error text itself remains valid UTF-8. The file is never created, so the test
    // does not need a file system that accepts such a name.
    const auto odd_name = dir / "bad\xFFname.uawatch.yaml";
    EXPECT_EQ(yaml::parse_watch_list(odd_name).error(),
              (dir / "bad\xEF\xBF\xBDname.uawatch.yaml").string() + ": No such file or directory");
}

}  // namespace
