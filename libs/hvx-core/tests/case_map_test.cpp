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

}  // namespace
