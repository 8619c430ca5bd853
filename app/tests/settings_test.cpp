#include "../settings.hpp"
#include "log_capture.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

namespace fs = std::filesystem;

TEST(SettingsParse, MissingKeysTakeDefaults) {
    for (const char* text : {"{}", " { } \n"}) {
        auto s = halvex::parse_settings(text);
        ASSERT_TRUE(s) << s.error();
        EXPECT_EQ(*s, halvex::Settings{});
    }
    auto light = halvex::parse_settings(R"({"dark": false})");
    ASSERT_TRUE(light) << light.error();
    halvex::Settings expected;
    expected.dark = false;
    EXPECT_EQ(*light, expected);
}

TEST(SettingsParse, ReadsEveryKey) {
    auto s = halvex::parse_settings(R"({"window": [2000, 1200.5], "maximized": true, "side": "certs",
        "side_width": 420.5, "side_visible": false, "dark": false, "last_project": "/p/a.hvx.yaml",
        "recent_projects": ["/p/a.hvx.yaml", "/p/b.hvx.yaml"]})");
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->window[0], 2000);
    EXPECT_EQ(s->window[1], 1200.5f);
    EXPECT_TRUE(s->maximized);
    EXPECT_EQ(s->side, "certs");
    EXPECT_EQ(s->side_width, 420.5f);
    EXPECT_FALSE(s->side_visible);
    EXPECT_FALSE(s->dark);
    EXPECT_EQ(s->last_project, "/p/a.hvx.yaml");
    EXPECT_EQ(s->recent_projects, (std::vector<std::string>{"/p/a.hvx.yaml", "/p/b.hvx.yaml"}));
    EXPECT_FALSE(halvex::parse_settings(R"({"last_project": null})")->last_project);
}

TEST(SettingsParse, UnknownKeysAreKeptWhole) {
    // What a newer version may add never costs the settings this one knows, and is kept.
    auto s = halvex::parse_settings(R"({"future": {"x": 1, "x": [2]}, "dark": false, "future": 3,
        "other": [{"a": null}], "side_width": 250})");
    ASSERT_TRUE(s) << s.error();
    EXPECT_FALSE(s->dark);
    EXPECT_EQ(s->side_width, 250.0f);
    EXPECT_EQ(s->unknown_keys, (std::vector<std::pair<std::string, std::string>>{
                                   {"future", "3"}, {"other", "[\n  {\n    \"a\": null\n  }\n]"}}));
}

TEST(SettingsSave, UnknownKeysAreWrittenBackAfterTheKnownOnes) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "settings.json",
                         R"({"zoom": 1.25, "dark": false, "panels": {"left": ["a", "b"], "zé": true}})");
    halvex::Settings s = halvex::read_settings(dir / "settings.json");
    EXPECT_FALSE(s.dark);
    s.side = "browse";
    ASSERT_TRUE(s.save(dir / "settings.json"));
    const std::string text = hvx_test::read_text(dir / "settings.json");
    EXPECT_NE(text.find("  \"recent_projects\": [],\n  \"zoom\": 1.25,\n  \"panels\": {\n    \"left\": [\n"
                        "      \"a\",\n      \"b\"\n    ],\n    \"z\xC3\xA9\": true\n  }\n}"),
              std::string::npos)
        << text;
    EXPECT_EQ(halvex::read_settings(dir / "settings.json"), s);
}

TEST(SettingsRead, AnUnknownValueNestedTooDeeplyIsDroppedAndTheRestKept) {
    auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    hvx_test::TempDir dir;
    // Inside the top-level object: 128 levels in all are kept, 129 are not, nor 100,001.
    hvx_test::write_text(dir / "settings.json", R"({"dark": false, "future": )" + nested(100000) +
                                                    R"(, "side": "certs", "edge": )" + nested(127) +
                                                    R"(, "past": )" + nested(128) + "}");
    halvex_test::LogCapture log;
    halvex::Settings s = halvex::read_settings(dir / "settings.json");
    EXPECT_FALSE(s.dark);
    EXPECT_EQ(s.side, "certs");
    ASSERT_EQ(s.unknown_keys.size(), 1u);
    EXPECT_EQ(s.unknown_keys[0].first, "edge");
    EXPECT_EQ(log.matching("nests too deeply").size(), 2u) << log.all();
    EXPECT_FALSE(fs::exists(dir / "settings.json.bad")) << "the file itself was usable";

    ASSERT_TRUE(s.save(dir / "settings.json"));
    EXPECT_EQ(halvex::read_settings(dir / "settings.json"), s);
}

TEST(SettingsParse, AnyWrongValueRefusesTheWhole) {
    for (const char* text : {
             R"({"window": "800x500"})",
             R"({"window": [800]})",
             R"({"window": [800, 500, 1]})",
             R"({"window": [800, null]})",
             R"({"dark": true, "dark": false})",
             R"({"side": "explorer", "side": "browse"})",
             R"({"side_width": null})",
             R"({"maximized": 1})",
             R"({"side": 3})",
             R"({"recent_projects": ["a", 2]})",
             R"({"recent_projects": null})",
             R"({"last_project": false})",
             R"({"dark": true} trailing)",
             R"({"dark": true,})",
             "\xEF\xBB\xBF{}",
             R"([1440, 900])",
             "null",
             "",
         })
        EXPECT_FALSE(halvex::parse_settings(text)) << text;
}

TEST(SettingsParse, FloatsBeyondTheRangeBecomeInfinite) {
    auto s = halvex::parse_settings(R"({"side_width": 1e39, "window": [-1e300, 3.4028235e38]})");
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->side_width, std::numeric_limits<float>::infinity());
    EXPECT_EQ(s->window[0], -std::numeric_limits<float>::infinity());
    EXPECT_EQ(s->window[1], std::numeric_limits<float>::max());
}

TEST(SettingsRead, MissingFileGivesDefaultsAndTouchesNothing) {
    hvx_test::TempDir dir;
    EXPECT_EQ(halvex::read_settings(dir / "nope" / "settings.json"), halvex::Settings{});
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(SettingsRead, InvalidFileGivesDefaultsKeepsTheFileAndACopy) {
    hvx_test::TempDir dir;
    const std::string text = R"({"dark": false, "dark": false, "recent_projects": ["/p/a.hvx.yaml"]})";
    hvx_test::write_text(dir / "settings.json", text);
    EXPECT_EQ(halvex::read_settings(dir / "settings.json"), halvex::Settings{}) << "even the valid keys are dropped";
    EXPECT_EQ(hvx_test::read_text(dir / "settings.json"), text) << "the file itself is left untouched";
    EXPECT_EQ(hvx_test::read_text(dir / "settings.json.bad"), text) << "a copy survives the next save";
}

TEST(SettingsRead, NotUtf8GivesDefaults) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "settings.json", "{\"side\": \"\xff\"}");
    EXPECT_EQ(halvex::read_settings(dir / "settings.json"), halvex::Settings{});
}

TEST(SettingsSave, WritesTheDefaultsExactly) {
    EXPECT_EQ(halvex::Settings{}.to_json(),
              "{\n  \"dark\": true,\n  \"side\": \"explorer\",\n  \"side_visible\": true,\n  \"side_width\": 300.0,\n"
              "  \"window\": [\n    1440.0,\n    900.0\n  ],\n  \"maximized\": false,\n"
              "  \"last_project\": null,\n  \"recent_projects\": []\n}");
}

TEST(SettingsSave, WritesTheFixedKeyOrderAndReadsBack) {
    hvx_test::TempDir dir;
    halvex::Settings s;
    s.side = "browse";
    s.last_project = "/p/x.hvx.yaml";
    s.recent_projects = {"/p/x.hvx.yaml", "/p/y.hvx.yaml"};
    ASSERT_TRUE(s.save(dir / "new" / "settings.json"));
    std::string text = hvx_test::read_text(dir / "new" / "settings.json");
    EXPECT_EQ(text,
              "{\n  \"dark\": true,\n  \"side\": \"browse\",\n  \"side_visible\": true,\n  \"side_width\": 300.0,\n"
              "  \"window\": [\n    1440.0,\n    900.0\n  ],\n  \"maximized\": false,\n"
              "  \"last_project\": \"/p/x.hvx.yaml\",\n  \"recent_projects\": [\n    \"/p/x.hvx.yaml\",\n"
              "    \"/p/y.hvx.yaml\"\n  ]\n}");
    EXPECT_EQ(halvex::read_settings(dir / "new" / "settings.json"), s);
    EXPECT_EQ(fs::directory_iterator(dir / "new")->path().filename(), "settings.json");
}

TEST(SettingsSave, WritesFloatsInTheirShortestForm) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {300, "300.0"},         {420.5f, "420.5"},         {0.1f, "0.1"},
        {1234567, "1234567.0"}, {0.000123f, "0.000123"},   {1e-7f, "1e-7"},
        {1e20f, "1e20"},        {123456789012345.f, "1.2345679e14"},
        {-0.0f, "-0.0"},        {3.4028235e38f, "3.4028235e38"}, {1e-45f, "1e-45"},
    };
    for (const auto& c : cases) {
        halvex::Settings s;
        s.side_width = c.value;
        const std::string json = s.to_json();
        EXPECT_NE(json.find(std::string("\"side_width\": ") + c.text + ",\n"), std::string::npos) << c.text << "\n" << json;
        auto back = halvex::parse_settings(json);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back->side_width, c.value) << c.text;
    }
}

TEST(SettingsSave, NeverWritesNullForAFloatThatIsNotFinite) {
    halvex::Settings s;
    s.side_width = std::numeric_limits<float>::quiet_NaN();
    s.window = {std::numeric_limits<float>::infinity(), 700};
    s.recent_projects = {"/p/a.hvx.yaml"};
    const std::string json = s.to_json();
    EXPECT_EQ(json.find("null,\n  \"window\""), std::string::npos);
    auto back = halvex::parse_settings(json);
    ASSERT_TRUE(back) << back.error() << "\n" << json;
    EXPECT_EQ(back->side_width, 300.0f);
    EXPECT_EQ(back->window[0], 1440.0f);
    EXPECT_EQ(back->window[1], 700.0f);
    EXPECT_EQ(back->recent_projects, s.recent_projects) << "the recent projects survive";
}

TEST(SettingsSave, EscapesTextsAndKeepsTheFileReadable) {
    halvex::Settings s;
    s.side = "a\"b\\c\n\t\x01";
    s.last_project = "/p/caf\xC3\xA9.hvx.yaml";
    s.recent_projects = {"/p/\xff.hvx.yaml"};
    const std::string json = s.to_json();
    EXPECT_NE(json.find(R"("side": "a\"b\\c\n\t\u0001",)"), std::string::npos) << json;
    EXPECT_NE(json.find("\"last_project\": \"/p/caf\xC3\xA9.hvx.yaml\""), std::string::npos) << json;
    auto back = halvex::parse_settings(json);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->side, s.side);
    EXPECT_EQ(back->recent_projects, std::vector<std::string>{"/p/\xEF\xBF\xBD.hvx.yaml"});
}

}  // namespace
