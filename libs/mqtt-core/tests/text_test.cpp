#include <mqtt_core/text.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using mqtt_core::text::as_bytes;
using mqtt_core::text::valid_utf8;

// Offences before, inside and after runs of ASCII long enough to be passed a word at a time.
TEST(ValidUtf8, FindsOffencesAroundRunsOfAscii) {
    const std::string run(16, 'a');
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {run, true},
        {run + "\xE2\x82\xAC" + run, true},
        {"\xC3\xA9" + run + "\xF0\x9F\x98\x80", true},
        {run + "\xFF", false},
        {run.substr(0, 8) + "\xFF" + run, false},
        {run.substr(0, 7) + "\x80" + run, false},
        {run + "\xE2\x82\xAC" + run + "\x80", false},
        {run.substr(0, 9) + "\xE2\x82", false},
        {run + "\xC0\xAF" + run, false},      // an overlong form
        {run + "\xED\xA0\x80" + run, false},  // a surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(valid_utf8(as_bytes(c.text)), c.valid) << c.text.size() << " bytes";
}

}  // namespace
