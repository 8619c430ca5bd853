#include <hvx_core/json_strict.hpp>

#include <gtest/gtest.h>

namespace {

TEST(JsonStrict, KeepsDocumentOrder) {
    auto doc = hvx_core::json::parse_strict(R"({"b": 1, "a": {"y": 2, "x": 3}})");
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->dump(), R"({"b":1,"a":{"y":2,"x":3}})");
}

TEST(JsonStrict, RefusesWhatLenientReadersAccept) {
    struct Case {
        const char* text;
        const char* error_part;
    } cases[] = {
        {R"({"dark": true, "dark": false})", "duplicate field `dark`"},
        {R"({"a": {"k": 1, "k": 2}})", "duplicate field `k`"},
        {"\xEF\xBB\xBF{}", "byte order mark"},
        {R"({"a": 1} x)", "parse error"},
        {"{\"a\": \"\xff\"}", "parse error"},
        {"", "parse error"},
    };
    for (const auto& c : cases) {
        auto doc = hvx_core::json::parse_strict(c.text);
        ASSERT_FALSE(doc) << c.text;
        EXPECT_NE(doc.error().find(c.error_part), std::string::npos) << doc.error();
    }
}

TEST(JsonStrict, SameKeyInSiblingObjectsIsFine) {
    EXPECT_TRUE(hvx_core::json::parse_strict(R"([{"k": 1}, {"k": 2}])"));
    EXPECT_TRUE(hvx_core::json::parse_strict(R"({"a": {"k": 1}, "k": 2})"));
}

}  // namespace
