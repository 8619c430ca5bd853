#include "../settings.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(SettingsParse, MissingKeysTakeDefaults) {
    auto s = halvex::parse_settings(R"({"window": [800, 500], "future_key": {"x": 1}})");
    ASSERT_TRUE(s) << s.error();
    halvex::Settings expected;
    expected.window = {800, 500};
    EXPECT_EQ(*s, expected);
}

TEST(SettingsParse, ReadsEveryKey) {
    auto s = halvex::parse_settings(R"({"window": [2000, 1200], "maximized": true, "side": "certs",
        "side_width": 420.5, "side_visible": false, "dark": false, "last_project": "/p/a.hvx.yaml",
        "recent_projects": ["/p/a.hvx.yaml", "/p/b.hvx.yaml"]})");
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->window[0], 2000);
    EXPECT_TRUE(s->maximized);
    EXPECT_EQ(s->side, "certs");
    EXPECT_FLOAT_EQ(s->side_width, 420.5f);
    EXPECT_FALSE(s->side_visible);
    EXPECT_FALSE(s->dark);
    EXPECT_EQ(s->last_project, "/p/a.hvx.yaml");
    EXPECT_EQ(s->recent_projects.size(), 2u);
    EXPECT_FALSE(halvex::parse_settings(R"({"last_project": null})")->last_project);
}

TEST(SettingsParse, AnyWrongValueRefusesTheWhole) {
    for (const char* text : {
             R"({"window": "800x500"})",
             R"({"window": [800]})",
             R"({"dark": true, "dark": false})",
             R"({"maximized": 1})",
             R"({"side": 3})",
             R"({"recent_projects": ["a", 2]})",
             R"({"last_project": false})",
             R"({"dark": true} trailing)",
             R"([1440, 900])",
             "",
         })
        EXPECT_FALSE(halvex::parse_settings(text)) << text;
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

TEST(SettingsSave, WritesTheFixedKeyOrderAndReadsBack) {
    hvx_test::TempDir dir;
    halvex::Settings s;
    s.side = "browse";
    s.last_project = "/p/x.hvx.yaml";
    s.recent_projects = {"/p/x.hvx.yaml"};
    ASSERT_TRUE(s.save(dir / "new" / "settings.json"));
    std::string text = hvx_test::read_text(dir / "new" / "settings.json");
    EXPECT_EQ(text,
              "{\n  \"dark\": true,\n  \"side\": \"browse\",\n  \"side_visible\": true,\n  \"side_width\": 300.0,\n"
              "  \"window\": [\n    1440.0,\n    900.0\n  ],\n  \"maximized\": false,\n"
              "  \"last_project\": \"/p/x.hvx.yaml\",\n  \"recent_projects\": [\n    \"/p/x.hvx.yaml\"\n  ]\n}");
    EXPECT_EQ(halvex::read_settings(dir / "new" / "settings.json"), s);
    EXPECT_FALSE(fs::exists(dir / "new" / "settings.json.tmp"));
}

}  // namespace
