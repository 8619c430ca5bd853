/*
 * Pins how settings pass between JSON text, disk and the Settings struct. The first test parses
 * good and bad texts and compares whole structs; the second fixes the text written, then saves and
 * reads back through a temporary folder.
 */
#include <mb_ui/plugin/settings.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using mb_core::Notation;
using mb_ui::plugin::Settings;

TEST(Settings, ReadsKeysAndFallsBackToDefaultsWhole) {
    // A null width, or one beyond float range such as 2.5e116, falls back alone and leaves polling
    // false standing. An unknown notation, a wrong type or a repeated key costs the whole text: {}
    // is expected although polling was given as false.
    const std::pair<const char*, Settings> cases[] = {
        {R"({"polling": false})", {Notation::ZeroBased, false, 380.0f}},
        {R"({"notation": "modicon", "inspector_width": 512.5, "extra": [1]})", {Notation::Modicon, true, 512.5f}},
        {R"({"notation": "one_based", "inspector_width": null})", {Notation::OneBased, true, 380.0f}},
        {R"({"polling": false, "inspector_width": 2.5e116})", {Notation::ZeroBased, false, 380.0f}},
        {R"({"inspector_width": -1e39})", {Notation::ZeroBased, true, 380.0f}},
        {R"({"notation": "Modicon", "polling": false})", {}},
        {R"({"polling": false, "polling": false})", {}},
        {R"({"polling": "no"})", {}},
        {"[]", {}},
        {"not json", {}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(mb_ui::plugin::parse_settings(text), expected) << text;
}

TEST(Settings, WritesTheFixedLayoutAndReadsBack) {
    EXPECT_EQ(mb_ui::plugin::settings_text({}),
              "{\n  \"notation\": \"protocol\",\n  \"polling\": true,\n  \"inspector_width\": 380.0\n}");
    // Widened to double, 0.1f would print as 0.10000000149011612; the newline in the pattern rules
    // such a tail out.
    EXPECT_NE(mb_ui::plugin::settings_text({Notation::Modicon, false, 0.1f}).find("\"inspector_width\": 0.1\n"), std::string::npos);
    EXPECT_NE(mb_ui::plugin::settings_text({Notation::OneBased, true, std::numeric_limits<float>::quiet_NaN()})
                  .find("\"inspector_width\": null"),
              std::string::npos);

    hvx_test::TempDir dir;
    const Settings wide{Notation::OneBased, false, 433.7f};
    ASSERT_TRUE(mb_ui::plugin::save_settings(dir / "settings.json", wide));
    EXPECT_EQ(mb_ui::plugin::read_settings(dir / "settings.json"), wide);
    EXPECT_EQ(mb_ui::plugin::read_settings(dir / "missing.json"), Settings{});
}

}  // namespace
