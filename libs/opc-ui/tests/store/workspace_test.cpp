/*
 * Checks the workspace file as pure text, without a store or a disk write: read_workspace_text
 * turns it into sites and profiles, and workspace_text turns those back. The tests cover the round
 * trip, the looser shapes the reader also accepts, its exact refusals and the escaping of the
 * written strings.
 */
#include "fixtures.hpp"

#include <opc_ui/store/store.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

namespace store = opc_ui::store;
using opc_ui_test::fixture;

// Any change in key order, indent or escaping shows up here.
TEST(WorkspaceFile, FixturesRoundTripByteForByte) {
    for (const char* name : {"workspace.json", "empty_workspace.json"}) {
        const std::string text = fixture(name);
        auto file = store::read_workspace_text(text);
        ASSERT_TRUE(file) << name << ": " << file.error();
        EXPECT_EQ(store::workspace_text(file->sites, file->profiles), text) << name;
    }
}

// Guards the fixture itself, so that the round trip keeps covering escapes, non-ASCII text, an
// empty list and the largest 32-bit value.
TEST(WorkspaceFile, TheFixtureHoldsWhatItSays) {
    auto file = store::read_workspace_text(fixture("workspace.json"));
    ASSERT_TRUE(file) << file.error();
    ASSERT_EQ(file->profiles.size(), 3u);
    // The literal is split because a "d" right after \xBC would be read as another hex digit.
    EXPECT_EQ(file->sites[1], "S\xC3\xBC" "d \"B\"\t");
    const auto& line = file->profiles[1];
    EXPECT_EQ(line.name, "Line \"2\"\twest \xC3\xA9/\xC3\xBC");
    EXPECT_EQ(line.mode, opc_ui::store::SecurityMode::None);
    EXPECT_TRUE(line.locale_ids.empty());
    EXPECT_EQ(line.advanced.max_message_mb, 4294967295u);
    EXPECT_TRUE(line.password_missing);
    EXPECT_EQ(file->profiles[0].last_trusted_thumbprint, "5B:1F:0C");
    EXPECT_EQ(file->profiles[2].login, opc_ui::store::Login(opc_ui::store::Certificate{"/home/op/certs/client.der",
                                                                         "/home/op/private/client.pem"}));
}

// The version may be missing or older, unknown keys are skipped, and white space may follow the
// end. The array form takes version, sites and profiles in that order and may stop early.
TEST(WorkspaceFile, AcceptedShapes) {
    struct Case {
        const char* text;
        std::size_t sites;
    };
    const Case cases[] = {
        {"{}", 0},
        {"{\"version\": 0, \"sites\": [\"a\"]}", 1},
        {"{\"extra\": {\"a\": [1]}, \"sites\": []}\n\n \t\r\n", 0},
        {"[1, [\"a\", \"b\"]]", 2},
    };
    for (const Case& c : cases) {
        auto file = store::read_workspace_text(c.text);
        ASSERT_TRUE(file) << c.text << ": " << file.error();
        EXPECT_EQ(file->sites.size(), c.sites) << c.text;
        EXPECT_TRUE(file->profiles.empty());
    }
}

// The outer object counts as one level, so levels must be at least 1; with 0 the unsigned
// subtraction would wrap around.
std::string nested(std::size_t levels) {
    return "{\"extra\": " + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

TEST(WorkspaceFile, EveryRefusalOfTheFileReaderInItsWords) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 1"},
        {"\"x\"", "invalid type: string \"x\", expected struct File at line 1 column 1"},
        {"{\"version\": 2}", "it was written by a newer version (2 > 1)"},
        {"{\"version\": 1,\n \"version\": 1}", "duplicate field `version` at line 2 column 2"},
        {"{\"version\": -1}", "invalid value: integer `-1`, expected u32 at line 1 column 13"},
        {"{\"version\": 1.5}", "invalid type: floating point `1.5`, expected u32 at line 1 column 13"},
        {"{\"sites\": [1]}", "invalid type: integer `1`, expected a string at line 1 column 12"},
        {"{\"profiles\": {}}", "invalid type: map, expected a sequence at line 1 column 14"},
        {"{\"profiles\": [{}, {\"login\": {}}]}", "missing field `kind` at line 1 column 29"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"[1, [], [], 4]", "invalid length 4, expected struct File with 3 elements at line 1 column 1"},
        {nested(128), "recursion limit exceeded at line 1 column 137"},
    };
    for (const Case& c : cases) {
        auto file = store::read_workspace_text(c.text);
        ASSERT_FALSE(file) << c.text;
        EXPECT_EQ(file.error(), c.error) << c.text;
    }
    EXPECT_TRUE(store::read_workspace_text(nested(127))) << "127 levels are read";
}

// Quotes, tabs and control characters are escaped, while the slash, the byte 7F and UTF-8 text
// pass through unchanged. An empty profile list stays on one line.
TEST(WorkspaceFile, SitesAreEscapedAsTheFileFormFixes) {
    const std::string text = store::workspace_text({"a\"\t\xC3\xA9/\x01\x7F"}, {});
    EXPECT_EQ(text, "{\n  \"version\": 1,\n  \"sites\": [\n    \"a\\\"\\t\xC3\xA9/\\u0001\x7F\"\n  ],\n  \"profiles\": []\n}");
}

}  // namespace
