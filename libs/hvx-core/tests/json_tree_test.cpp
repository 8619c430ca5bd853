#include <hvx_core/json_tree.hpp>

#include <gtest/gtest.h>

namespace {

using hvx_core::json::Node;
using hvx_core::json::parse_tree;
using hvx_core::json::Position;

TEST(JsonTree, KeepsOrderRepeatsAndPositions) {
    auto doc = parse_tree("{\"b\": 1,\n  \"a\": [true, null, \"x\\u00e9\\ud83d\\ude00\"],\n  \"b\": -2.5e1}");
    ASSERT_TRUE(doc) << doc.error();
    ASSERT_EQ(doc->kind, Node::Kind::Object);
    ASSERT_EQ(doc->members.size(), 3u);
    EXPECT_EQ(doc->members[0].key, "b");
    EXPECT_EQ(doc->members[2].key, "b");
    EXPECT_EQ(doc->members[1].key_position, (Position{2, 3}));
    const Node& list = doc->members[1].value;
    EXPECT_EQ(list.position, (Position{2, 8}));
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[1].position, (Position{2, 15}));
    EXPECT_EQ(list.items[2].text, "x\u00E9\U0001F600");
    EXPECT_EQ(doc->members[2].value.kind, Node::Kind::Float);
    EXPECT_EQ(doc->members[2].value.number, -25.0);
}

TEST(JsonTree, IntegersKeepTheirRange) {
    auto doc = parse_tree("[18446744073709551615, -9223372036854775808, 18446744073709551616, -0, 1e-400]");
    ASSERT_TRUE(doc) << doc.error();
    const auto& v = doc->items;
    EXPECT_EQ(v[0].as_u64(), 18446744073709551615u);
    EXPECT_FALSE(v[0].as_i64());
    EXPECT_EQ(v[1].as_i64(), INT64_MIN);
    EXPECT_FALSE(v[1].as_u64());
    EXPECT_EQ(v[2].kind, Node::Kind::Float);  // past 64 bits: a float, as other readers have it
    EXPECT_EQ(v[3].as_u64(), 0u);
    EXPECT_EQ(v[4].number, 0.0);  // too small for a double reads as zero
}

TEST(JsonTree, RefusalsNameWhereTheyAre) {
    struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "EOF while parsing a value at line 1 column 1"},
        {"[1,\n 2", "EOF while parsing a list at line 2 column 3"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{\"a\": 1,}", "trailing comma at line 1 column 9"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{1: 2}", "key must be a string at line 1 column 2"},
        {"01", "invalid number at line 1 column 2"},
        {"1.", "EOF while parsing a value at line 1 column 3"},
        {"-x", "invalid number at line 1 column 2"},
        {"1e400", "number out of range at line 1 column 6"},
        {"tru", "EOF while parsing a value at line 1 column 4"},
        {"nul!", "expected value at line 1 column 4"},
        {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"\\x\"", "invalid escape at line 1 column 3"},
        {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 8"},
        {"\"\\udc00\"", "lone trailing surrogate in hex escape at line 1 column 8"},
        {"\"\xC3\x28\"", "invalid UTF-8 at line 1 column 2"},
        {"\xEF\xBB\xBF[]", "byte order mark at line 1 column 1"},
        {"[] []", "trailing characters at line 1 column 4"},
    };
    for (const auto& c : cases) {
        auto doc = parse_tree(c.text);
        ASSERT_FALSE(doc) << c.text;
        EXPECT_EQ(doc.error(), c.error) << c.text;
    }
}

TEST(JsonTree, NestingLimit) {
    const std::string ok = std::string(128, '[') + std::string(128, ']');
    EXPECT_TRUE(parse_tree(ok));
    const std::string deep = std::string(100000, '[');
    auto doc = parse_tree(deep);
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error(), "recursion limit exceeded at line 1 column 129");
}

}  // namespace
