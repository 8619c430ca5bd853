/*
 * Runs the project file's YAML reader over a table of short documents and compares either the
 * resulting tree or the error text. `render` turns a tree into one string that holds each node's
 * line, so a single comparison covers structure, values and line numbers. Separate tests look at
 * what the table does not show: a NUL inside a text, the kind and line stored in an error, and two
 * helpers of `hvx_core::yaml` that split lines and recognise sequence items.
 */
#include "project/yaml_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>

namespace {

using halvex::project::yaml::YamlNode;

// A compact picture of a tree with every node's line: "text"@1, ~@2, [..]@3, {key@4: ..}@4.
std::string render(const YamlNode& node) {
    std::string out;
    switch (node.kind) {
        // A null is written bare and a scalar in quotes, so a real null and the text "~" give
        // different pictures: `~@2` against `"~"@5`.
        case YamlNode::Kind::Null: out = "~"; break;
        // The text goes in unescaped, so a quote inside a value stands bare in the expected tree,
        // as in `"a " # b"@1`.
        case YamlNode::Kind::Scalar: out = "\"" + node.text + "\""; break;
        case YamlNode::Kind::Sequence:
            out = "[";
            // The separator goes before every item but the first, so an empty sequence renders as
            // `[]`. Each item is rendered by recursion and brings its own line.
            for (std::size_t i = 0; i < node.items.size(); ++i) out += (i ? ", " : "") + render(node.items[i]);
            out += "]";
            break;
        case YamlNode::Kind::Mapping:
            out = "{";
            for (std::size_t i = 0; i < node.entries.size(); ++i) {
                const auto& e = node.entries[i];
                out += (i ? ", " : "") + e.key + "@" + std::to_string(e.line) + ": " + render(e.value);
            }
            out += "}";
            break;
    }
    return out + "@" + std::to_string(node.line);
}

// No case sets both `tree` and `error`. With both null, as in `nul_escape` and
// `flow_within_limit`, the document has to read but its tree is not compared.
struct DocumentCase {
    // Used as the test's parameter name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // A `std::string`, because the nesting cases build their documents at run time.
    std::string text;
    const char* tree;   // when the document reads
    const char* error;  // the Display text when it does not
};

const DocumentCase document_cases[] = {
    // Lines, comments and markers
    {"empty", "", "~@1", nullptr},
    {"only_comments_and_blank_lines", "# a\n\n   # b\n  \n", "~@1", nullptr},
    {"start_marker_first", "# c\n---\na: 1", "{a@3: \"1\"@3}@3", nullptr},
    {"start_marker_after_content", "a: 1\n---\nb: 2", nullptr,
     "line 2: a second document is not supported in a project file"},
    {"end_marker", "a: 1\n...", nullptr, "line 2: a second document is not supported in a project file"},
    {"marker_with_text", "--- a: 1", nullptr, "line 1: a second document is not supported in a project file"},
    {"indented_marker_is_text", "a:\n  ---", "{a@1: \"---\"@2}@1", nullptr},
    {"bom_on_line_one", "\xEF\xBB\xBF" "a: 1", "{a@1: \"1\"@1}@1", nullptr},
    {"bom_later_is_text", "a: 1\n\xEF\xBB\xBF" "b: 2", "{a@1: \"1\"@1, \xEF\xBB\xBF" "b@2: \"2\"@2}@1", nullptr},
    {"crlf", "a: 1\r\nb: 2\r\n", "{a@1: \"1\"@1, b@2: \"2\"@2}@1", nullptr},
    {"comment_after_value", "key: value # note", "{key@1: \"value\"@1}@1", nullptr},
    {"hash_inside_word", "key: a#b", "{key@1: \"a#b\"@1}@1", nullptr},
    {"hash_starts_value", "key: #ff0000", "{key@1: ~@1}@1", nullptr},
    {"hash_in_single_quotes", "key: 'a # b'", "{key@1: \"a # b\"@1}@1", nullptr},
    {"hash_in_double_quotes", "key: \"a \\\" # b\" # c", "{key@1: \"a \" # b\"@1}@1", nullptr},
    {"apostrophe_inside_word", "key: it's # x", "{key@1: \"it's\"@1}@1", nullptr},
    {"tab_indentation", "a:\n\tb: 1", nullptr, "line 2: a tab is used for indentation; use spaces"},
    {"spaces_then_tab_in_comment_line", "a: 1\n  \t# note", nullptr,
     "line 2: a tab is used for indentation; use spaces"},
    {"not_utf8", "a: 1\nb: \xff", nullptr, "line 2: the line is not valid UTF-8"},

    // Block mappings and sequences
    {"key_without_value", "key:\nother: 1", "{key@1: ~@1, other@2: \"1\"@2}@1", nullptr},
    {"sequence_at_key_indentation", "items:\n- a\n- b\nnext: 1",
     "{items@1: [\"a\"@2, \"b\"@3]@2, next@4: \"1\"@4}@1", nullptr},
    {"item_mapping", "- id: a\n  name: b", "[{id@1: \"a\"@1, name@2: \"b\"@2}@1]@1", nullptr},
    {"item_mapping_wider_dash_gap", "-   id: a\n    name: b", "[{id@1: \"a\"@1, name@2: \"b\"@2}@1]@1", nullptr},
    {"lone_dash", "-\n", "[~@1]@1", nullptr},
    {"lone_dash_with_nested_block", "-\n  a: 1", "[{a@2: \"1\"@2}@2]@1", nullptr},
    {"nested_sequence_on_one_line", "- - x\n  - y", "[[\"x\"@1, \"y\"@2]@1]@1", nullptr},
    {"nested_mapping", "a:\n   b: 2", "{a@1: {b@2: \"2\"@2}@2}@1", nullptr},
    {"value_then_deeper_line", "a: 1\n   b: 2", nullptr,
     "line 2: a scalar that continues on the next line is not supported in a project file"},
    {"lone_value_continued", "abc\ndef", nullptr,
     "line 2: a scalar that continues on the next line is not supported in a project file"},
    {"key_twice", "a: 1\nb: 2\na: 3", nullptr, "line 3: the key `a` appears twice"},
    {"same_key_in_two_mappings", "a:\n  x: 1\nb:\n  x: 2", "{a@1: {x@2: \"1\"@2}@2, b@3: {x@4: \"2\"@4}@4}@1", nullptr},
    {"over_indented_line", "a:\n  b: 1\n c: 2", nullptr, "line 3: unexpected indentation"},
    {"over_indented_item", "- a\n  - b", nullptr,
     "line 2: a scalar that continues on the next line is not supported in a project file"},
    {"text_after_document", "  a: 1\nb: 2", nullptr, "line 2: unexpected indentation or text after the document"},
    {"item_after_mapping", "a: 1\n- b", nullptr, "line 2: unexpected indentation or text after the document"},
    {"no_key_in_mapping", "a: 1\nb", nullptr, "line 2: expected `key: value`"},
    {"empty_key", ": x", nullptr, "line 1: a key is empty"},
    {"colon_without_space_is_text", "a: b:c", "{a@1: \"b:c\"@1}@1", nullptr},
    {"colon_in_value", "url: opc.tcp://h:4840", "{url@1: \"opc.tcp://h:4840\"@1}@1", nullptr},
    {"value_holding_key_and_colon", "a: b: c", "{a@1: \"b: c\"@1}@1", nullptr},
    {"quoted_keys", "\"a b\": 1\n'c''d' : 2", "{a b@1: \"1\"@1, c'd@2: \"2\"@2}@1", nullptr},
    {"quoted_key_without_space", "\"k\":v", nullptr, "line 1: text after a quoted scalar"},
    {"tag_key", "!t: x", nullptr, "line 1: a tag is not supported in a project file"},
    {"alias_key", "*a: x", nullptr, "line 1: an alias is not supported in a project file"},

    // Inline values
    {"null_forms", "a: null\nb: ~\nc: 'null'\nd: Null\ne: \"~\"",
     "{a@1: ~@1, b@2: ~@2, c@3: \"null\"@3, d@4: \"Null\"@4, e@5: \"~\"@5}@1", nullptr},
    {"anchor", "key: &x 1", nullptr, "line 1: an anchor is not supported in a project file"},
    {"alias", "key: *x", nullptr, "line 1: an alias is not supported in a project file"},
    {"tag", "key: !!str 1", nullptr, "line 1: a tag is not supported in a project file"},
    {"literal_block", "key: |", nullptr, "line 1: a block scalar is not supported in a project file"},
    // The continuation is found before the value is looked at.
    {"folded_block", "key: >\n  text", nullptr,
     "line 2: a scalar that continues on the next line is not supported in a project file"},
    {"text_after_quoted", "key: \"a\" b", nullptr, "line 1: text after a quoted scalar"},

    // Quoted scalars
    {"single_quote_escape", "k: 'a''b'", "{k@1: \"a'b\"@1}@1", nullptr},
    {"single_not_closed", "k: 'abc", nullptr, "line 1: a single-quoted scalar is not closed"},
    {"double_not_closed", "k: \"abc", nullptr, "line 1: a double-quoted scalar is not closed"},
    {"backslash_at_end", "k: \"abc\\", nullptr, "line 1: a double-quoted scalar is not closed"},
    {"escapes", "k: \"\\t\\n\\\\\\\"\\/\\x41\\u00e9\\U0001F600\\_\\N\"",
     "{k@1: \"\t\n\\\"/A\xC3\xA9\xF0\x9F\x98\x80\xC2\xA0\xC2\x85\"@1}@1", nullptr},
    {"nul_escape", "k: \"a\\0b\"", nullptr, nullptr},
    {"short_hex", "k: \"\\x4\"", nullptr, "line 1: `\\x` needs 2 hex digits"},
    {"short_unicode_at_end", "k: \"\\u12", nullptr, "line 1: `\\u` needs 4 hex digits"},
    {"surrogate", "k: \"\\uD800\"", nullptr, "line 1: `\\u` is not a Unicode scalar"},
    {"beyond_unicode", "k: \"\\U00110000\"", nullptr, "line 1: `\\U` is not a Unicode scalar"},
    {"unknown_escape", "k: \"\\q\"", nullptr, "line 1: unknown escape `\\q`"},
    {"unknown_escape_multibyte", "k: \"\\\xC3\xA9\"", nullptr, "line 1: unknown escape `\\\xC3\xA9`"},

    // Flow collections
    {"trailing_comma", "k: [a, b,]", "{k@1: [\"a\"@1, \"b\"@1]@1}@1", nullptr},
    {"space_inside_item", "k: [a b]", "{k@1: [\"a b\"@1]@1}@1", nullptr},
    {"empty_collections", "k: [ ]\nm: {}", "{k@1: []@1, m@2: {}@2}@1", nullptr},
    {"flow_key_twice", "k: {a: 1, a: 2}", nullptr, "line 1: the key `a` appears twice"},
    {"flow_nesting", "k: {a: [1, 2], 'b c': {d: \"e\"}}",
     "{k@1: {a@1: [\"1\"@1, \"2\"@1]@1, b c@1: {d@1: \"e\"@1}@1}@1}@1", nullptr},
    {"flow_url_value", "k: {url: opc.tcp://h:4840}", "{k@1: {url@1: \"opc.tcp://h:4840\"@1}@1}@1", nullptr},
    {"flow_key_with_colon", "k: {a:b}", nullptr, "line 1: `:` was expected after a key"},
    {"flow_key_colon_at_end", "k: {a:}", nullptr, "line 1: a value was expected"},
    {"flow_nulls", "k: [null, ~, \"null\"]", "{k@1: [~@1, ~@1, \"null\"@1]@1}@1", nullptr},
    {"text_after_flow", "k: [a] x", nullptr, "line 1: text after a flow collection"},
    {"sequence_cut", "k: [a, {b: c}", nullptr, "line 1: `,` or `]` was expected"},
    {"sequence_open", "k: [", nullptr, "line 1: a flow sequence is not closed"},
    {"sequence_open_after_comma", "k: [a,", nullptr, "line 1: a flow sequence is not closed"},
    {"empty_item", "k: [a,,b]", nullptr, "line 1: a value was expected"},
    {"mapping_open", "k: {", nullptr, "line 1: a flow mapping is not closed"},
    {"mapping_cut", "k: {a: 1", nullptr, "line 1: `,` or `}` was expected"},
    {"mapping_without_colon", "k: {a 1}", nullptr, "line 1: `:` was expected after a key"},
    {"mapping_empty_value", "k: {a: }", nullptr, "line 1: a value was expected"},
    {"flow_anchor", "k: [&x]", nullptr, "line 1: an anchor is not supported in a project file"},
    {"flow_quoted_then_text", "k: ['a' b]", nullptr, "line 1: `,` or `]` was expected"},
    {"flow_as_root", "[a, b]", "[\"a\"@1, \"b\"@1]@1", nullptr},
    {"flow_in_sequence_item", "- {id: a, name: b}\n- [c]",
     "[{id@1: \"a\"@1, name@1: \"b\"@1}@1, [\"c\"@2]@2]@1", nullptr},

    // Nesting bounds: deep enough to overflow a stack without a limit
    {"deep_flow", "k: " + std::string(100000, '[') + std::string(100000, ']'), nullptr,
     "line 1: the values are nested more than 64 levels deep"},
    {"deep_block", [] {
         // Each "- " opens one more sequence on the same line. A loop builds the text because the
         // unit is two characters long and the string's fill constructor repeats only one. At the
         // other end, `flow_within_limit` puts 63 sequences under a key, 64 collections with the
         // root mapping, and must still read.
         std::string text;
         for (int i = 0; i < 100000; ++i) text += "- ";
         return text + "x";
     }(),
     nullptr, "line 1: the values are nested more than 64 levels deep"},
    {"flow_within_limit", "k: " + std::string(63, '[') + std::string(63, ']'), nullptr, nullptr},
};

class ReadDocument : public testing::TestWithParam<DocumentCase> {};

// A case with an error must fail with exactly that text; any other must read, and its tree is
// compared when one is given.
TEST_P(ReadDocument, ReadsOrExplains) {
    const auto& c = GetParam();
    auto got = halvex::project::yaml::read_document(c.text);
    if (c.error) {
        // The streamed message is evaluated only when the assertion fails, that is when a tree was
        // read, so `*got` is not touched on an error result. The `got.error()` further down relies
        // on the same rule the other way round.
        ASSERT_FALSE(got) << "read a document that should fail: " << render(*got);
        // The display text begins with "line N:", so this comparison checks the reported line too.
        EXPECT_EQ(got.error().display(), c.error);
    } else {
        ASSERT_TRUE(got) << got.error().display();
        if (c.tree) {
            EXPECT_EQ(render(*got), c.tree);
        }
    }
}

// Makes every row a test of its own, which can be run alone by name, for example
// `Cases/ReadDocument.ReadsOrExplains/crlf`.
INSTANTIATE_TEST_SUITE_P(Cases, ReadDocument, testing::ValuesIn(document_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table cannot check this text: `tree` is a C string, and the comparison would end at the NUL.
// The parameterized tests run under the suite `Cases/ReadDocument`, so this plain suite of the
// same name does not clash with their fixture.
TEST(ReadDocument, KeepsNulInsideDoubleQuotes) {
    auto got = halvex::project::yaml::read_document("k: \"a\\0b\"");
    ASSERT_TRUE(got) << got.error().display();
    // The length 3 is given because a string built from the literal alone would stop at the NUL
    // and hold just "a".
    EXPECT_EQ(got->entries.at(0).value.text, std::string("a\0b", 3));
}

TEST(ReadDocument, ErrorsCarryTheirKindAndLine) {
    using halvex::project::yaml::ProjectError;
    struct Case {
        const char* text;
        std::size_t line;
        const char* unsupported;  // what is not supported; none for a syntax error
    };
    const Case cases[] = {
        {"a: 1\n\n\tb: 2", 3, nullptr},
        {"a: 1\nb: 2\nc: &x 3", 3, "an anchor"},
        {"k: [a, *b]", 1, "an alias"},
    };
    for (const auto& c : cases) {
        auto got = halvex::project::yaml::read_document(c.text);
        // A failed `ASSERT` leaves the whole test, so the cases after it are not tried; a failed
        // `EXPECT` lets the loop go on.
        ASSERT_FALSE(got) << c.text;
        EXPECT_EQ(got.error().line(), c.line) << c.text;
        // The `continue` also keeps a null `unsupported` from being compared with `what` below.
        if (!c.unsupported) {
            EXPECT_TRUE(std::holds_alternative<ProjectError::Syntax>(got.error().detail)) << c.text;
            continue;
        }
        // The kind is asserted first because `std::get` throws when the variant holds another
        // alternative.
        ASSERT_TRUE(std::holds_alternative<ProjectError::Unsupported>(got.error().detail)) << c.text;
        EXPECT_EQ(std::get<ProjectError::Unsupported>(got.error().detail).what, c.unsupported) << c.text;
    }
}

// The comment line and the blank line give no entry but still count, so the first entry is number
// 3. A kept line loses its trailing comment and trailing whitespace, the tab after `b` included,
// while the gap inside `a:   x` stays as written.
TEST(ReadLines, CountsEveryLineAndStripsIndentationAndComments) {
    auto lines = hvx_core::yaml::read_lines("# head\n\na:   x  # c\n    - b\t\n");
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ((*lines)[0].text, "a:   x");
    EXPECT_EQ((*lines)[0].number, 3u);
    EXPECT_EQ((*lines)[0].indentation, 0u);
    EXPECT_EQ((*lines)[1].text, "- b");
    EXPECT_EQ((*lines)[1].number, 4u);
    // The four leading spaces are gone from the text and survive only as this number.
    EXPECT_EQ((*lines)[1].indentation, 4u);
}

// `-a` and `--` begin with a dash yet must not count as items, which keeps a plain text with a
// leading dash from being taken for a list.
TEST(IsItemLine, NeedsADashAloneOrFollowedByASpace) {
    const std::pair<const char*, bool> cases[] = {{"-", true}, {"- a", true}, {"-a", false}, {"--", false}};
    for (const auto& [text, item] : cases) EXPECT_EQ(hvx_core::yaml::is_sequence_item(text), item) << text;
}

}  // namespace
