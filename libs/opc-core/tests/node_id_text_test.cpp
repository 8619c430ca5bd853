/*
 * Checks the text forms of node ids in both directions, together with the byte offsets in their
 * error messages and the conversion between namespace indexes and URIs. Two tables, one for plain
 * and one for expanded ids, run through the same helper, which parses, prints and parses again so
 * that the two directions must agree. Other tests look at typed values, at error structures and at
 * single parsing steps. The conversion tests pass a namespace array in which an entry's position
 * is its index.
 */
#include <opc_core/nodeid/text.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace opc_core;
using namespace opc_core::nodeid;
using namespace opc_core::nodeid::text;

// A row expects either success or failure: one of printed and error is set and the other is
// nullptr. The error field decides which branch check_text_case takes, so a row for a valid text
// must leave it null and set printed.
struct TextCase {
    const char* name;
    std::string text;
    const char* printed;  // the text written back when it parses
    const char* error;    // the message when it does not
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Parses the case's text: the error it names, or the text written back, which parses to the same value.
template <class Parse, class Print>
void check_text_case(const TextCase& c, Parse parse, Print print) {
    auto got = parse(c.text);
    if (c.error) {
        // The streamed part is evaluated only when the assertion fails, that is when a value
        // exists, so reading *got is valid here.
        ASSERT_FALSE(got) << "parsed " << print(*got);
        EXPECT_EQ(got.error().message(), c.error);
        // A failing case ends here; there is no value to print or to parse again.
        return;
    }
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_EQ(print(*got), c.printed);
    // The second round compares values and not texts, since the printed form may differ from the
    // input: "ns=0;i=5" prints as "i=5", yet both must parse to the same id.
    auto again = parse(print(*got));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *got);
}

// Offsets count bytes from the start of the whole text, prefix included: in "ns=7;q=1" the prefix
// takes 5 bytes, so the bad type is at byte 5. A GUID one digit short ends at byte 2 + 35 = 37. In
// "b=AQJ=" the J stands for the bits 001001, but two bytes leave its last two bits unused and they
// must be 0, so byte 4 is refused. Characters found are quoted whole, with control characters
// escaped.
const TextCase node_id_cases[] = {
    {"numeric_zero", "i=0", "i=0", nullptr},
    {"namespace_zero_is_not_written", "ns=0;i=5", "i=5", nullptr},
    {"largest_namespace", "ns=65535;i=1", "ns=65535;i=1", nullptr},
    {"namespace_past_16_bits", "ns=65536;i=1", nullptr, "byte 3: invalid namespace index"},
    {"namespace_with_sign", "ns=+1;i=1", nullptr, "byte 3: invalid namespace index"},
    {"namespace_empty", "ns=;i=1", nullptr, "byte 3: invalid namespace index"},
    {"namespace_without_semicolon", "ns=2", nullptr, "byte 4: input ends, expected ';'"},
    {"string_keeps_semicolons", "ns=2;s=a;b", "ns=2;s=a;b", nullptr},
    {"unknown_type", "x=1", nullptr, "byte 0: expected an identifier type (i, s, g or b), found 'x'"},
    {"uppercase_type", "I=1", nullptr, "byte 0: expected an identifier type (i, s, g or b), found 'I'"},
    {"empty", "", nullptr, "byte 0: input ends, expected an identifier type (i, s, g or b)"},
    {"type_alone", "i", nullptr, "byte 1: input ends, expected '=' after the identifier type"},
    {"colon_for_equals", "i:1", nullptr, "byte 1: expected '=' after the identifier type, found ':'"},
    {"offsets_count_the_prefix", "ns=7;q=1", nullptr,
     "byte 5: expected an identifier type (i, s, g or b), found 'q'"},
    {"found_non_ascii", "\xC3\xBC=1", nullptr, "byte 0: expected an identifier type (i, s, g or b), found '\xC3\xBC'"},
    {"found_control", "\n=1", nullptr, "byte 0: expected an identifier type (i, s, g or b), found '\\n'"},
    {"found_quote", "'=1", nullptr, "byte 0: expected an identifier type (i, s, g or b), found '\\''"},
    {"found_delete", "i\x7F", nullptr, "byte 1: expected '=' after the identifier type, found '\\u{7f}'"},
    {"numeric_empty", "i=", nullptr, "byte 2: invalid numeric identifier"},
    {"numeric_past_32_bits", "i=4294967296", nullptr, "byte 2: invalid numeric identifier"},
    {"numeric_largest", "i=4294967295", "i=4294967295", nullptr},
    {"numeric_with_sign", "ns=1;i=-1", nullptr, "byte 7: invalid numeric identifier"},
    {"string_empty", "s=", "s=", nullptr},
    {"opaque_empty", "b=", "b=", nullptr},
    {"guid_lowercase_prints_uppercase", "g=72962b91-fa75-4ae6-8d28-b404dc7daf63",
     "g=72962B91-FA75-4AE6-8D28-B404DC7DAF63", nullptr},
    {"guid_one_short", "g=72962B91-FA75-4AE6-8D28-B404DC7DAF6", nullptr,
     "byte 37: input ends, expected the rest of a 36-character GUID"},
    {"guid_one_long", "g=72962B91-FA75-4AE6-8D28-B404DC7DAF630", nullptr,
     "byte 38: invalid GUID (8-4-4-4-12 hexadecimal digits)"},
    {"guid_dash_missing", "g=72962B91FFA75-4AE6-8D28-B404DC7DAF63", nullptr,
     "byte 10: invalid GUID (8-4-4-4-12 hexadecimal digits)"},
    {"guid_short_after_good_digits", "g=7296", nullptr, "byte 6: input ends, expected the rest of a 36-character GUID"},
    {"guid_bad_digit", "g=7296X", nullptr, "byte 6: invalid GUID (8-4-4-4-12 hexadecimal digits)"},
    {"opaque_two_bytes", "b=AQI=", "b=AQI=", nullptr},
    {"opaque_padding_missing", "b=AQI", nullptr, "byte 5: invalid base64 opaque identifier"},
    {"opaque_trailing_bits", "b=AQJ=", nullptr, "byte 4: invalid base64 opaque identifier"},
    {"opaque_bad_symbol", "b=A*==", nullptr, "byte 3: invalid base64 opaque identifier"},
    {"opaque_too_much_padding", "b=A===", nullptr, "byte 6: invalid base64 opaque identifier"},
};

// The fixture has no state; it only carries the table row to the test as its parameter.
class NodeIdText : public testing::TestWithParam<TextCase> {};

TEST_P(NodeIdText, ParsesAndPrintsBack) {
    // The lambdas give the helper plain callables, so the same checks can serve other pairs of
    // parser and printer.
    check_text_case(
        GetParam(), [](std::string_view text) { return parse_node_id(text); },
        [](const NodeId& id) { return node_id_text(id); });
}

// The row name becomes the end of the test name. It must be unique within the table and hold only
// letters, digits and underscores, or GoogleTest rejects the suite.
INSTANTIATE_TEST_SUITE_P(Forms, NodeIdText, testing::ValuesIn(node_id_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// This plain test shares its suite name with the fixture without a clash, because the
// parameterized tests are registered under "Forms/NodeIdText". It compares typed values, which the
// printed text alone cannot prove: "s=" must give an empty string and "b=" an empty byte string.
TEST(NodeIdText, ValuesOfEachKind) {
    EXPECT_EQ(parse_node_id("i=0"), (NodeId{0, std::uint32_t{0}}));
    // Only the first semicolon ends the namespace part; those after it belong to the identifier.
    EXPECT_EQ(parse_node_id("ns=2;s=a;b"), (NodeId{2, std::string("a;b")}));
    EXPECT_EQ(parse_node_id("s="), (NodeId{0, std::string()}));
    EXPECT_EQ(parse_node_id("b=AQI="), (NodeId{0, ByteString{0x01, 0x02}}));
    EXPECT_EQ(parse_node_id("b="), (NodeId{0, ByteString{}}));
    // Groups 4 and 5 give data4 in written order.
    Guid guid{0x72962B91, 0xFA75, 0x4AE6, {0x8D, 0x28, 0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}};
    EXPECT_EQ(parse_node_id("ns=3;g=72962b91-fa75-4ae6-8d28-b404dc7daf63"), (NodeId{3, guid}));
}

TEST(NodeIdText, ErrorsAreStructured) {
    auto got = parse_node_id("ns=2");
    ASSERT_FALSE(got);
    // The character found is absent because the input ended; in the next case it is present as the
    // code point ':'. The message builds its "input ends" or "found" wording on this difference.
    EXPECT_EQ(got.error(), (NodeIdTextError{NodeIdTextError::Expected{4, phrase::semicolon, std::nullopt}}));
    got = parse_node_id("i:1");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), (NodeIdTextError{NodeIdTextError::Expected{1, phrase::equals_after_type, U':'}}));
}

TEST(NodeIdText, StepsCarryTheirOffsets) {
    // Each step takes the offset at which its text starts and returns the offset of what is left.
    // Two characters and the semicolon are consumed, so 10 becomes 13, and the semicolon is in
    // neither part.
    auto split = take_until_semicolon("ab;cd", 10);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->value, "ab");
    EXPECT_EQ(split->rest, "cd");
    EXPECT_EQ(split->offset, 13u);
    auto prefix = parse_namespace_prefix("ns=12;i=1", 0);
    ASSERT_TRUE(prefix);
    EXPECT_EQ(prefix->value, 12);
    EXPECT_EQ(prefix->rest, "i=1");
    EXPECT_EQ(prefix->offset, 6u);
    // A missing prefix is no error: the result is namespace 0 with the text and the offset
    // unchanged, ready for the identifier step.
    auto none = parse_namespace_prefix("i=1", 4);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->value, 0);
    EXPECT_EQ(none->rest, "i=1");
    EXPECT_EQ(none->offset, 4u);
}

// The server index comes first, then either a URI or a namespace index, but not both: after
// "nsu=urn:x;" the next part must be the identifier. A semicolon or percent sign in a URI has to
// be escaped, since the first plain semicolon ends it. A bad escape is reported at its percent
// sign, byte 8, whereas a URI that is not UTF-8 is reported at its start: 6 bytes of "svr=1;" and
// 4 of "nsu=" give byte 10.
const TextCase expanded_cases[] = {
    {"uri_with_escaped_semicolon", "nsu=urn:a%3Bb;i=7", "nsu=urn:a%3Bb;i=7", nullptr},
    {"uri_with_escaped_percent", "nsu=a%25b;i=1", "nsu=a%25b;i=1", nullptr},
    {"lowercase_escape_prints_uppercase", "nsu=urn:a%3bb;i=7", "nsu=urn:a%3Bb;i=7", nullptr},
    {"empty_uri", "nsu=;i=1", "nsu=;i=1", nullptr},
    {"bad_escape", "nsu=urn:%zz;i=7", nullptr, "byte 8: invalid percent escape in namespace URI"},
    {"escape_cut_short", "nsu=urn:%2;i=7", nullptr, "byte 8: invalid percent escape in namespace URI"},
    {"uri_not_utf8", "svr=1;nsu=ok%FF;i=1", nullptr, "byte 10: invalid namespace URI (not UTF-8)"},
    {"uri_without_semicolon", "nsu=urn:x", nullptr, "byte 9: input ends, expected ';'"},
    {"no_index_after_uri", "nsu=urn:x;ns=2;i=1", nullptr,
     "byte 10: expected an identifier type (i, s, g or b), found 'n'"},
    {"server_index_kept", "svr=2;nsu=urn:x;i=1", "svr=2;nsu=urn:x;i=1", nullptr},
    {"server_and_namespace_index", "svr=1;ns=3;s=x", "svr=1;ns=3;s=x", nullptr},
    {"server_index_zero_not_written", "svr=0;i=1", "i=1", nullptr},
    {"server_index_not_a_number", "svr=x;i=1", nullptr, "byte 4: invalid server index"},
    {"server_index_without_semicolon", "svr=1", nullptr, "byte 5: input ends, expected ';'"},
    {"plain_node_id", "ns=2;s=Pump.Speed", "ns=2;s=Pump.Speed", nullptr},
    {"identifier_after_server", "svr=1;x=1", nullptr, "byte 6: expected an identifier type (i, s, g or b), found 'x'"},
};

class ExpandedNodeIdText : public testing::TestWithParam<TextCase> {};

TEST_P(ExpandedNodeIdText, ParsesAndPrintsBack) {
    // Uses the same round trip as the plain ids, so the server index and the URI must survive
    // printing too.
    check_text_case(
        GetParam(), [](std::string_view text) { return parse_expanded_node_id(text); },
        [](const ExpandedNodeId& id) { return expanded_node_id_text(id); });
}

INSTANTIATE_TEST_SUITE_P(Forms, ExpandedNodeIdText, testing::ValuesIn(expanded_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExpandedNodeIdText, UriReplacesTheIndex) {
    auto got = parse_expanded_node_id("svr=2;nsu=urn:a%3Bb;i=7");
    ASSERT_TRUE(got);
    // The URI is stored unescaped and the index next to it is 0, because the URI alone names the
    // namespace.
    EXPECT_EQ(*got, (ExpandedNodeId{NodeId{0, std::uint32_t{7}}, std::string("urn:a;b"), 2}));
    auto empty = parse_expanded_node_id("nsu=;i=1");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->namespace_uri, std::optional<std::string>(""));  // empty, not absent
    // An index the value holds is not printed while a URI is present.
    EXPECT_EQ(expanded_node_id_text(ExpandedNodeId{NodeId{5, std::uint32_t{1}}, std::string("urn:x"), 0}),
              "nsu=urn:x;i=1");
}

TEST(NamespaceForms, ConvertBothWays) {
    // "urn:plant" stands at positions 2 and 3 on purpose: converting to a URI works from either
    // index, but the way back can give only one of them.
    const std::vector<std::string> array = {"http://opcfoundation.org/UA/", "urn:local", "urn:plant", "urn:plant"};
    NodeId node{2, std::string("Tank1.Level")};
    auto uri_form = to_namespace_uri_form(array, node);
    ASSERT_TRUE(uri_form);
    // The URI form resets the index to 0, so no index from this array is left in the converted id.
    EXPECT_EQ(*uri_form, (ExpandedNodeId{NodeId{0, std::string("Tank1.Level")}, std::string("urn:plant"), 0}));
    // The first equal entry wins, so index 3 comes back as 2.
    EXPECT_EQ(to_namespace_index_form(array, *uri_form), node);
    auto from_three = to_namespace_uri_form(array, NodeId{3, std::uint32_t{1}});
    ASSERT_TRUE(from_three);
    EXPECT_EQ(to_namespace_index_form(array, *from_three), (NodeId{2, std::uint32_t{1}}));
}

// Namespace 0 is fixed by the standard, so the conversion looks nothing up. The id keeps no URI,
// and both directions work with an empty array.
TEST(NamespaceForms, NamespaceZeroNeedsNoArray) {
    const std::vector<std::string> empty;
    NodeId objects{0, std::uint32_t{85}};
    auto uri_form = to_namespace_uri_form(empty, objects);
    ASSERT_TRUE(uri_form);
    EXPECT_FALSE(uri_form->namespace_uri);
    EXPECT_EQ(to_namespace_index_form(empty, *uri_form), objects);
}

TEST(NamespaceForms, UriText) {
    const std::vector<std::string> array = {"http://opcfoundation.org/UA/", "urn:a;b", "urn:plant"};
    // An absent text means that the index has no entry: the array has three, so 3 is the first
    // index past its end. Namespace 0 is written without a URI although entry 0 holds one.
    const struct {
        const char* what;
        NodeId node;
        std::optional<std::string> text;
    } cases[] = {
        {"by URI", NodeId{2, std::string("Tank1.Level")}, "nsu=urn:plant;s=Tank1.Level"},
        {"a semicolon in the URI escaped", NodeId{1, std::uint32_t{7}}, "nsu=urn:a%3Bb;i=7"},
        {"namespace 0 as it is", NodeId{0, std::uint32_t{2258}}, "i=2258"},
        {"an index past the array", NodeId{3, std::uint32_t{1}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(namespace_uri_text(array, c.node), c.text) << c.what;
    EXPECT_EQ(namespace_uri_text({}, NodeId{0, std::uint32_t{85}}), "i=85") << "namespace 0 needs no array";
}

TEST(NamespaceForms, Refusals) {
    const std::vector<std::string> array = {"http://opcfoundation.org/UA/", "urn:local", "urn:plant"};
    // Valid indexes run from 0 to 2 here, so 3 checks the bound itself.
    auto past_end = to_namespace_uri_form(array, NodeId{3, std::uint32_t{1}});
    ASSERT_FALSE(past_end);
    EXPECT_EQ(past_end.error().message(), "namespace index 3 is not in the namespace table");

    // Going to the index form can fail in three ways, each with its own error type: a server other
    // than 0, a URI missing from the array, and an index past its end. The error carries the
    // refused value, so the message can name it.
    const struct {
        ExpandedNodeId id;
        NodeIdTextError error;
        const char* message;
    } refused[] = {
        {{NodeId{0, std::uint32_t{1}}, std::nullopt, 1}, {NodeIdTextError::ServerNotLocal{1}},
         "server index 1 is not the local server"},
        {{NodeId{0, std::uint32_t{1}}, std::string("urn:x"), 0}, {NodeIdTextError::UnknownNamespaceUri{"urn:x"}},
         "namespace URI urn:x is not in the namespace table"},
        {{NodeId{3, std::uint32_t{1}}, std::nullopt, 0}, {NodeIdTextError::UnknownNamespaceIndex{3}},
         "namespace index 3 is not in the namespace table"},
    };
    for (const auto& c : refused) {
        auto got = to_namespace_index_form(array, c.id);
        ASSERT_FALSE(got) << c.message;
        EXPECT_EQ(got.error(), c.error);
        EXPECT_EQ(got.error().message(), c.message);
    }

    // With no URI present an index within the array is taken as it stands.
    EXPECT_EQ(to_namespace_index_form(array, ExpandedNodeId{NodeId{2, std::uint32_t{1}}, std::nullopt, 0}),
              (NodeId{2, std::uint32_t{1}}));
}

// The URI exists, but at position 65536, which does not fit the 16-bit namespace index. Cut to 16
// bits it would become 0 and silently name the wrong namespace, so it has to be reported as
// unknown.
TEST(NamespaceForms, UriBeyondSixteenBitsIsUnknown) {
    std::vector<std::string> array(65537, "urn:filler");
    array[65536] = "urn:far";
    auto got = to_namespace_index_form(array, ExpandedNodeId{NodeId{0, std::uint32_t{1}}, std::string("urn:far"), 0});
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), (NodeIdTextError{NodeIdTextError::UnknownNamespaceUri{"urn:far"}}));
}

}  // namespace
