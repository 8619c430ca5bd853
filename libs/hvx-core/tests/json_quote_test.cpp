#include <hvx_core/json_quote.hpp>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(JsonQuoted, EscapesAsTheFileWritersDo) {
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},  // lower-case hex
        {"\x7f/", "\"\x7f/\""},                                         // DEL and '/' as they stand
        {"caf\xc3\xa9 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xf0\x9f\x98\x80\""},
        {"a\xffz", "\"a\xef\xbf\xbdz\""},
        // One U+FFFD for every byte that begins no well-formed sequence: a cut sequence, an overlong
        // form and a surrogate each give one per byte.
        {"\xe2\x82", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xed\xa0\x80!", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd!\""},
        {"\xe2\x82\n", "\"\xef\xbf\xbd\xef\xbf\xbd\\n\""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(hvx_core::json::quoted(in), out) << in;
}

}  // namespace
