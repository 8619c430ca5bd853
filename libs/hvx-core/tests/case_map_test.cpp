#include <hvx_core/case_map.hpp>

#include <gtest/gtest.h>

namespace {

TEST(ToLower, MapsFullUnicodeWithTheRootLocale) {
    const std::pair<std::string, std::string> cases[] = {
        {"Read Or WRITE", "read or write"},
        {"\xc3\x80" "B", "\xc3\xa0" "b"},         // ÀB -> àb
        {"\xc4\xb0", "i\xcc\x87"},                // İ grows into i and a combining dot
        {"I", "i"},                               // no Turkish dotless i
        {"\xce\xa3\xce\x9f\xce\xa6", "\xcf\x83\xce\xbf\xcf\x86"},  // ΣΟΦ: no final-sigma rule mid-word
        {"", ""},
        {"caf\xff", "caf\xff"},                   // not UTF-8: unchanged
        {"\xe2\x86\x92 OK", "\xe2\x86\x92 ok"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(hvx_core::to_lower(in), out) << in;
    const std::string long_text(5000, 'A');
    EXPECT_EQ(hvx_core::to_lower(long_text), std::string(5000, 'a'));
}

TEST(ToUpper, MapsFullUnicodeWithTheRootLocale) {
    const std::pair<std::string, std::string> cases[] = {
        {"read or Write", "READ OR WRITE"},
        {"\xc3\xa0" "b", "\xc3\x80" "B"},  // àb -> ÀB
        {"i", "I"},                        // no Turkish dotted I
        {"", ""},
        {"caf\xff", "caf\xff"},            // not UTF-8: unchanged
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(hvx_core::to_upper(in), out) << in;
    EXPECT_EQ(hvx_core::to_upper("stra\xc3\x9f" "e"), "STRASSE");
    // U+0390 upper-cases to three characters, from two bytes to six: forty of them outgrow the
    // first guess at the length.
    std::string grows, grown;
    for (int i = 0; i < 40; ++i) {
        grows += "\xce\x90";
        grown += "\xce\x99\xcc\x88\xcc\x81";
    }
    EXPECT_EQ(hvx_core::to_upper(grows), grown);
}

}  // namespace
