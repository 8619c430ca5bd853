/*
 * Checks how a connection profile is read from JSON and written back. The text passes through
 * read_text into a Profile, or into an error message, and profile_json with json_text turns the
 * Profile into text again. The reader is lenient about what is absent or unknown and strict about
 * wrong types, so the tests fix both sides: which shapes are accepted, with the defaults that fill
 * the gaps, and the exact wording and position of the refusals. Tables of cases carry most of
 * this, and no test depends on another.
 */
#include "fixtures.hpp"

#include <opc_ui/store/profile.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using opc_ui::store::Profile;
using opc_ui_test::read_text;

// Compared character by character with the writer's output, so key order, the two-space indent and
// the missing final newline all count. A new field or a changed default in Profile has to be
// entered here at the place where the writer puts it.
const char* const default_text = R"({
  "id": "",
  "name": "",
  "site": "Unsorted",
  "color": "#4FA25A",
  "url": "",
  "keep_typed_host": true,
  "advertised_endpoint_url": null,
  "policy": "Basic256Sha256",
  "mode": "SignAndEncrypt",
  "login": {
    "kind": "Anonymous"
  },
  "safety": {
    "live_plant": false,
    "read_only": false,
    "confirm_writes": true,
    "read_back": true
  },
  "advanced": {
    "session_timeout_ms": 3600000,
    "request_timeout_ms": 10000,
    "publishing_ms": 500,
    "keep_alive_count": 10,
    "lifetime_count": 30,
    "max_message_mb": 16,
    "channel_lifetime_ms": 3600000,
    "reconnect_initial_ms": 1000,
    "reconnect_max_ms": 30000
  },
  "locale_ids": [
    "en"
  ],
  "password_missing": false,
  "last_trusted_thumbprint": null,
  "last_trusted_on": null
})";

// Three things are tied together here: the defaults a reader fills in, those of a fresh Profile,
// and the written text. A default changed in just one of them breaks a comparison. Absent optional
// values are written as null rather than left out.
TEST(Profile, TheEmptyObjectIsTheDefaultAndIsWrittenWithAllSixteenKeys) {
    auto p = read_text("{}");
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(*p, Profile{});
    EXPECT_EQ(opc_ui::store::json_text(opc_ui::store::profile_json(*p)), default_text);
    auto again = read_text(default_text);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, Profile{});
}

// Defaults are filled in per key, also inside nested records: an "advanced" object that names just
// publishing_ms leaves its other values alone, and an empty "safety" object changes nothing.
TEST(Profile, MissingKeysOfNestedRecordsKeepTheirDefaults) {
    auto p = read_text(R"({"advanced": {"publishing_ms": 250}, "safety": {}, "locale_ids": [],
                           "note": [1, {"x": null}], "advertised_endpoint_url": ""})");
    ASSERT_TRUE(p) << p.error();
    Profile want;
    want.advanced.publishing_ms = 250;
    // An empty list that is given counts as a value and replaces the default of "en"; only a
    // missing key would bring "en" back.
    want.locale_ids.clear();
    // An empty string is not the same as null here. Both survive the round trip as what they were,
    // so code using this field must tell the two apart.
    want.advertised_endpoint_url = "";
    EXPECT_EQ(*p, want);
    const std::string written = opc_ui::store::json_text(opc_ui::store::profile_json(*p));
    EXPECT_NE(written.find(R"("advertised_endpoint_url": "",)"), std::string::npos);
    EXPECT_NE(written.find(R"("locale_ids": [],)"), std::string::npos);
    // Unknown keys are skipped whatever they hold, here an array with an object in it, and they
    // are gone after the next write.
    EXPECT_EQ(written.find("note"), std::string::npos);
}

// A login is tagged by "kind", which may stand after the fields it governs, so the reader cannot
// settle on a login type before it has seen the whole object.
TEST(Profile, LoginsAndModesInTheirAcceptedShapes) {
    struct Case {
        const char* text;
        opc_ui::store::Login login;
        opc_ui::store::SecurityMode mode;
    };
    using M = opc_ui::store::SecurityMode;
    // Fields the chosen kind does not have are ignored, and missing ones stay empty: a Certificate
    // with just key_path gets an empty cert_path. In the array form the tag comes first and the
    // fields follow in order. A mode may also be an object with one key whose value is null.
    const Case cases[] = {
        {R"({"login": {"kind": "UserName"}})", opc_ui::store::UserName{}, M::SignAndEncrypt},
        {R"({"login": {"user": "op", "kind": "UserName", "extra": 1}})", opc_ui::store::UserName{"op"}, M::SignAndEncrypt},
        {R"({"login": {"kind": "Anonymous", "user": "x"}})", opc_ui::store::Anonymous{}, M::SignAndEncrypt},
        {R"({"login": {"kind": "Certificate", "key_path": "k"}})", opc_ui::store::Certificate{"", "k"}, M::SignAndEncrypt},
        {R"({"login": ["Certificate", "c", "k"]})", opc_ui::store::Certificate{"c", "k"}, M::SignAndEncrypt},
        {R"({"mode": {"Sign": null}})", opc_ui::store::Anonymous{}, M::Sign},
        {R"({"mode": "None"})", opc_ui::store::Anonymous{}, M::None},
    };
    // The failing text is printed with each check because the cases share one loop and could not
    // be told apart otherwise.
    for (const Case& c : cases) {
        auto p = read_text(c.text);
        ASSERT_TRUE(p) << c.text << ": " << p.error();
        EXPECT_EQ(p->login, c.login) << c.text;
        EXPECT_EQ(p->mode, c.mode) << c.text;
    }
}

// The array gives 12 of the 16 values, and the rest, from locale_ids on, keep their defaults.
// Nested records work the same way: [true] sets live_plant and leaves confirm_writes true, while
// [1, 2] sets the first two timeouts and leaves publishing_ms at 500. Reordering the fields would
// therefore change the meaning of such texts.
TEST(Profile, TheArrayFormGivesValuesInDeclarationOrder) {
    auto p = read_text(R"(["id-1", "Name", "Site", "#000000", "opc.tcp://h", false, null, "None", "Sign",
                           ["UserName", "u"], [true], [1, 2]])");
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->id, "id-1");
    EXPECT_FALSE(p->keep_typed_host);
    EXPECT_EQ(p->login, opc_ui::store::Login(opc_ui::store::UserName{"u"}));
    EXPECT_TRUE(p->safety.live_plant);
    EXPECT_TRUE(p->safety.confirm_writes);
    EXPECT_EQ(p->advanced.request_timeout_ms, 2u);
    EXPECT_EQ(p->advanced.publishing_ms, 500u);
    EXPECT_EQ(p->locale_ids, std::vector<std::string>{"en"});
}

// Messages are compared whole, position included. A wrong value is reported at its first
// character: in {"id": 1} the 1 stands in column 8. A repeated key is reported where it occurs the
// second time, and a missing "kind" at the brace that opens the login.
TEST(Profile, EveryRefusalOfTheReaderInItsWords) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Some cases fix which complaint wins or how a value is shown. With "kind" given as "A" and
    // then "B", the duplicate is reported although "A" is no known variant. 1e3 is refused as the
    // floating point 1000.0 even though it is a whole number. 4294967296 is the first value too
    // large for 32 bits. Arrays may be shorter than their record, but not longer.
    const Case cases[] = {
        {R"(7)", "invalid type: integer `7`, expected struct Profile at line 1 column 1"},
        {R"({"id": 1})", "invalid type: integer `1`, expected a string at line 1 column 8"},
        {R"({"keep_typed_host": "yes"})", "invalid type: string \"yes\", expected a boolean at line 1 column 21"},
        {R"({"last_trusted_on": false})", "invalid type: boolean `false`, expected a string at line 1 column 21"},
        {R"({"locale_ids": "en"})", "invalid type: string \"en\", expected a sequence at line 1 column 16"},
        {R"({"locale_ids": [1]})", "invalid type: integer `1`, expected a string at line 1 column 17"},
        {R"({"mode": "sign"})",
         "unknown variant `sign`, expected one of `None`, `Sign`, `SignAndEncrypt` at line 1 column 10"},
        {R"({"mode": 2})", "invalid type: integer `2`, expected string or map at line 1 column 10"},
        {R"({"mode": {}})", "invalid value: map, expected map with a single key at line 1 column 10"},
        {R"({"mode": {"Sign": 1}})", "invalid type: integer `1`, expected unit at line 1 column 19"},
        {R"({"login": {"user": "u"}})", "missing field `kind` at line 1 column 11"},
        {R"({"login": {"kind": "A", "kind": "B"}})", "duplicate field `kind` at line 1 column 25"},
        {R"({"login": {"kind": 3}})", "invalid type: integer `3`, expected variant identifier at line 1 column 20"},
        {R"({"login": {"kind": "Password"}})",
         "unknown variant `Password`, expected one of `Anonymous`, `UserName`, `Certificate` at line 1 column 20"},
        {R"({"login": {"kind": "UserName", "user": 5}})",
         "invalid type: integer `5`, expected a string at line 1 column 40"},
        {R"({"login": {"kind": "UserName", "user": "a", "user": "b"}})", "duplicate field `user` at line 1 column 45"},
        {R"({"login": "Anonymous"})",
         "invalid type: string \"Anonymous\", expected internally tagged enum Login at line 1 column 11"},
        {R"({"safety": {"read_only": 1}})", "invalid type: integer `1`, expected a boolean at line 1 column 26"},
        {R"({"safety": true})", "invalid type: boolean `true`, expected struct Safety at line 1 column 12"},
        {R"({"advanced": 0})", "invalid type: integer `0`, expected struct Advanced at line 1 column 14"},
        {R"({"advanced": {"max_message_mb": -1}})", "invalid value: integer `-1`, expected u32 at line 1 column 33"},
        {R"({"advanced": {"max_message_mb": 4294967296}})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 33"},
        {R"({"advanced": {"max_message_mb": 16.0}})",
         "invalid type: floating point `16.0`, expected u32 at line 1 column 33"},
        {R"({"advanced": {"max_message_mb": 1e3}})",
         "invalid type: floating point `1000.0`, expected u32 at line 1 column 33"},
        {R"({"name": "a", "name": "b"})", "duplicate field `name` at line 1 column 15"},
        {R"({"safety": [true, true, true, true, true]})",
         "invalid length 5, expected struct Safety with 4 elements at line 1 column 12"},
    };
    // ASSERT_FALSE comes first because error() is meaningful just for a failed read.
    for (const Case& c : cases) {
        auto p = read_text(c.text);
        ASSERT_FALSE(p) << c.text;
        EXPECT_EQ(p.error(), c.error) << c.text;
    }
}

// In Tree mode a repeated key is no error and the later value wins, in the profile as well as
// inside the login. The default mode refuses the same repetitions. Errors keep their wording but
// lose the "at line ... column ..." ending.
TEST(Profile, ATreeKeepsTheLastOfRepeatedKeysAndNamesNoPosition) {
    auto p = read_text(R"({"name": "a", "name": "b", "login": {"kind": "UserName", "user": "x", "user": "y"}})",
                       opc_ui::store::ReadMode::Tree);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->name, "b");
    EXPECT_EQ(p->login, opc_ui::store::Login(opc_ui::store::UserName{"y"}));
    auto bad = read_text(R"({"advanced": {"publishing_ms": 1.5}})", opc_ui::store::ReadMode::Tree);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "invalid type: floating point `1.5`, expected u32");
}

// 4294967295 is the largest value an unsigned 32-bit field holds, one below the number refused
// above. The login is read with its keys in reverse, yet is written in the fixed order kind,
// cert_path, key_path.
TEST(Profile, UpperLimitsAndCertificateKeyOrder) {
    auto p = read_text(R"({"advanced": {"max_message_mb": 4294967295},
                           "login": {"key_path": "k", "cert_path": "c", "kind": "Certificate"}})");
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->advanced.max_message_mb, 4294967295u);
    const std::string written = opc_ui::store::json_text(opc_ui::store::profile_json(*p));
    EXPECT_NE(written.find("\"login\": {\n    \"kind\": \"Certificate\",\n    \"cert_path\": \"c\",\n"
                           "    \"key_path\": \"k\"\n  },"),
              std::string::npos)
        << written;
}

// A value without an enumerator, here 7, falls back to the strictest mode instead of None, and the
// text written is one the reader accepts again.
TEST(Profile, AModeByteOutsideTheVariantsIsWrittenAsSignAndEncrypt) {
    EXPECT_EQ(opc_ui::store::mode_text(opc_ui::store::SecurityMode::None), "None");
    EXPECT_EQ(opc_ui::store::mode_text(opc_ui::store::SecurityMode::Sign), "Sign");
    EXPECT_EQ(opc_ui::store::mode_text(static_cast<opc_ui::store::SecurityMode>(7)), "SignAndEncrypt");
}

// Summaries are plain display text: quotes in a path are not escaped, an empty user name leaves
// "User " with its trailing space, and a certificate shows its first path but not the key path.
TEST(Profile, LoginSummaries) {
    EXPECT_EQ(opc_ui::store::login_summary(opc_ui::store::Anonymous{}), "Anonymous");
    EXPECT_EQ(opc_ui::store::login_summary(opc_ui::store::UserName{"op 1"}), "User op 1");
    EXPECT_EQ(opc_ui::store::login_summary(opc_ui::store::UserName{}), "User ");
    EXPECT_EQ(opc_ui::store::login_summary(opc_ui::store::Certificate{"/c \"x\".der", "/k"}), "X.509 /c \"x\".der");
}

}  // namespace
