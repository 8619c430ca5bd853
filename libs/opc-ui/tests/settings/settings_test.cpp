// The plug-in's "settings.json": read leniently with every problem giving all four defaults, and
// written whole in the store's text form.
#include <opc_ui/settings/settings.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace settings = opc_ui::settings;
using opc_ui::settings::Settings;

// Checks the settings reader and writer as plain text functions and through files in a temporary
// folder. Expected values start from a default Settings, and this helper changes just the
// inspector width and the recent list, so a comparison also shows that the other fields kept their
// defaults. Whole Settings values are compared, so a half-applied document fails. The writing
// tests fix the exact text, and the width test sends that text back through the reader.
Settings with(float inspector, std::vector<std::string> recent = {}) {
    Settings s;
    s.inspector_width = inspector;
    s.recent_watch = std::move(recent);
    return s;
}

TEST(SettingsFile, ReadingGivesTheValuesOrAllFourDefaults) {
    Settings custom;
    custom.dark = false;
    custom.side_width = 250.5f;
    custom.inspector_width = 420;
    custom.recent_watch = {"/w/plant.uawatch.yaml", "/w/b.yaml"};
    struct Case {
        const char* name;
        std::string text;
        Settings expected;
    };
    // The first five cases yield values; from the wrong type on, one bad part discards the whole
    // document, good keys included. The array form is positional: dark, side width, inspector
    // width, recent list, so a fifth element is an error. 1e300 is a valid JSON number but lies
    // beyond the largest float, about 3.4e38.
    const Case cases[] = {
        {"only the inspector width", R"({"inspector_width": 420})", with(420)},
        {"all four", R"({"dark": false, "side_width": 250.5, "inspector_width": 420.0,
                        "recent_watch": ["/w/plant.uawatch.yaml", "/w/b.yaml"]})",
         custom},
        {"the array form", R"([false, 250.5, 420, ["/w/plant.uawatch.yaml", "/w/b.yaml"]])", custom},
        {"unknown keys skipped", R"({"zoom": {"a": [1]}, "inspector_width": 420})", with(420)},
        {"the nearest float", R"({"inspector_width": 0.1})", with(0.1f)},
        {"a width of the wrong type loses the list too",
         R"({"recent_watch": ["/w/a.yaml"], "inspector_width": "420"})", Settings{}},
        {"null", "null", Settings{}},
        {"a key twice", R"({"inspector_width": 420, "inspector_width": 421})", Settings{}},
        {"trailing characters", R"({"inspector_width": 420} x)", Settings{}},
        {"not JSON", "{", Settings{}},
        {"a list of numbers", R"({"recent_watch": [1]})", Settings{}},
        {"a width past a float", R"({"inspector_width": 1e300})", Settings{}},
        {"too many values", "[true, 1, 2, [], 5]", Settings{}},
    };
    for (const auto& c : cases) EXPECT_EQ(settings::read_text(c.text), c.expected) << c.name;
}

TEST(SettingsFile, AMissingOrUnreadableFileGivesTheDefaultsAndIsLeftAlone) {
    hvx_test::TempDir dir;
    EXPECT_EQ(settings::read(dir / "settings.json"), Settings{});
    EXPECT_EQ(settings::read(dir.path()), Settings{}) << "a folder in its place";
    hvx_test::write_text(dir / "broken.json", "{\"dark\": 1}");
    EXPECT_EQ(settings::read(dir / "broken.json"), Settings{});
    // Reading must not repair or replace a file it rejects: the text stays as it was although the
    // defaults were returned.
    EXPECT_EQ(hvx_test::read_text(dir / "broken.json"), "{\"dark\": 1}");
}

TEST(SettingsFile, TheDefaultsAreSixLinesAndAListPutsAPathOnEachLine) {
    EXPECT_EQ(settings::text(Settings{}),
              "{\n  \"dark\": true,\n  \"side_width\": 300.0,\n  \"inspector_width\": 380.0,\n  \"recent_watch\": []\n}");
    EXPECT_EQ(settings::text(with(420, {"/w/a.yaml", "/w/b.yaml"})),
              "{\n  \"dark\": true,\n  \"side_width\": 300.0,\n  \"inspector_width\": 420.0,\n  \"recent_watch\": [\n"
              "    \"/w/a.yaml\",\n    \"/w/b.yaml\"\n  ]\n}");
}

TEST(SettingsFile, WidthsAreWrittenAsTheFloatsOwnShortestTextAndReadBackAlike) {
    // 0.1f widened to a double is 0.10000000149011612, so the writer has to pick digits for the
    // float itself. 1e-7f would be lost by a fixed small number of decimals.
    for (float width : {420.0f, 0.1f, 250.5f, 333.33f, 1e-7f}) {
        const Settings s = with(width);
        const std::string text = settings::text(s);
        EXPECT_EQ(settings::read_text(text), s) << text;
    }
    // The comma belongs to the search: it ends the number, so a longer text that merely starts
    // with 0.1 does not match.
    EXPECT_NE(settings::text(with(0.1f)).find("\"inspector_width\": 0.1,"), std::string::npos);
}

TEST(SettingsFile, AFileHoldingOnlyOneKeyIsWrittenBackWithAllFour) {
    hvx_test::TempDir dir;
    const auto path = dir / "opcua" / "settings.json";
    hvx_test::write_text(dir / "in.json", R"({"inspector_width": 420})");
    ASSERT_TRUE(settings::write(settings::read(dir / "in.json"), path)) << "creates the folder";
    EXPECT_EQ(hvx_test::read_text(path),
              "{\n  \"dark\": true,\n  \"side_width\": 300.0,\n  \"inspector_width\": 420.0,\n  \"recent_watch\": []\n}");
}

}  // namespace
