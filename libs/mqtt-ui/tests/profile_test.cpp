/*
 * Checks how the profile store turns JSON text into Profile values and back. The reading tests put
 * small JSON fragments into one fixed document and look at the parsed profile or at the start of
 * the refusal. The writing tests compare the output of store_text literally or feed it back to
 * read_store_text, so reader and writer have to agree on keys, nulls and escapes.
 */
#include <mqtt_ui/store/profile.hpp>
#include <mqtt_ui/store/samples.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

namespace {

using mqtt_ui::store::Profile;

// A store document holding one profile object: the five required keys plus `extra`.
std::string document(std::string_view extra, bool with_url = true) {
    // Doubled braces are literal braces to fmt, and the two single pairs take the optional url and
    // the fragment. The fragment lands directly after a value, so a non-empty one must begin with
    // its own comma.
    return fmt::format(R"({{"version": 1, "connections": [{{"id": "b", "name": "B", "color": "#000000", "site": "s"{}{}}}]}})",
                       with_url ? R"(, "url": "mqtt://h:1883")" : "", extra);
}

// A refusal is reported as a non-fatal failure and a default Profile comes back, so the calling
// test keeps running and its own comparison may fail as well.
Profile read_one(std::string_view extra) {
    auto list = mqtt_ui::store::read_store_text(document(extra));
    EXPECT_TRUE(list) << (list ? "" : list.error());
    return list && list->size() == 1 ? list->front() : Profile{};
}

TEST(ProfileRead, RequiredKeysOnlyGiveTheDefaults) {
    // Starting from a default-constructed Profile ties the reader's fallback for omitted keys to
    // the struct's own initial values.
    Profile expected;
    expected.id = "b";
    expected.name = "B";
    expected.color = "#000000";
    expected.site = "s";
    expected.url = "mqtt://h:1883";
    EXPECT_EQ(read_one(""), expected);
}

TEST(ProfileRead, AcceptedValues) {
    EXPECT_EQ(read_one(R"(, "version": 3)").version, 3);
    // Null stands for absent here, whereas keep_alive_s, subs and sparkplug refuse it in the table
    // further down.
    EXPECT_FALSE(read_one(R"(, "receive_maximum": null)").receive_maximum);
    EXPECT_FALSE(read_one(R"(, "tls": null, "will": null)").tls);
    const auto tls = read_one(R"(, "tls": {"verify": false})").tls;
    ASSERT_TRUE(tls);
    EXPECT_EQ(*tls, (mqtt_ui::store::Tls{false, "", "", "1.2"}));
    // The reader does not hold numbers to the MQTT ranges: qos 3 and rh 7 come through unchanged,
    // as does the will's qos 5 below.
    const auto subs = read_one(R"(, "subs": [{"id": 1, "filter": "a/#", "qos": 3, "rh": 7}])").subs;
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].qos, 3);
    EXPECT_EQ(subs[0].rh, 7);
    EXPECT_FALSE(subs[0].nl);
    EXPECT_EQ(subs[0].note, "");
    EXPECT_EQ(read_one(R"(, "will": {"topic": "t", "payload": "p", "qos": 5, "retain": true})").will->qos, 5);
    // The user key comes before kind, so the variant cannot be chosen by reading the keys strictly
    // in order.
    EXPECT_EQ(read_one(R"(, "identity": {"user": "x", "kind": "username"})").identity,
              mqtt_ui::store::Identity(mqtt_ui::store::Username{"x"}));
    // An anonymous identity may carry keys of other variants; they are dropped.
    EXPECT_EQ(read_one(R"(, "identity": {"kind": "anonymous", "user": "x"})").identity,
              mqtt_ui::store::Identity(mqtt_ui::store::Anonymous{}));
    EXPECT_EQ(read_one(R"(, "safety": "read-only")").safety, mqtt_ui::store::Safety::ReadOnly);
}

TEST(ProfileRead, UnknownKeysLikeAPasswordAreSkippedAndNeverWrittenBack) {
    const Profile p = read_one(R"(, "password": "hunter2", "extra": {"deep": [1, 2]})");
    const std::string text = mqtt_ui::store::store_text({p});
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find("password"), std::string::npos);
}

TEST(ProfileRead, RefusalsNameTheFieldAndPosition) {
    struct Case {
        const char* extra;
        const char* message;  // the error starts with this
    };
    // Numbers fail in two ways: a whole number outside the field's width is an invalid value
    // (70000 is above 65535, -1 is below zero), while 6.5 is an invalid type. The last row repeats
    // the name that document() has already written.
    const Case cases[] = {
        {R"(, "sparkplug": {})", "missing field `on`"},
        {R"(, "sparkplug": null)", "invalid type: null, expected struct Sparkplug"},
        {R"(, "subs": null)", "invalid type: null, expected a sequence"},
        {R"(, "tls": {})", "missing field `verify`"},
        {R"(, "keep_alive_s": null)", "invalid type: null, expected u16"},
        {R"(, "keep_alive_s": 70000)", "invalid value: integer `70000`, expected u16"},
        {R"(, "keep_alive_s": 6.5)", "invalid type: floating point `6.5`, expected u16"},
        {R"(, "session_expiry_s": -1)", "invalid value: integer `-1`, expected u32"},
        {R"(, "safety": "Live")", "unknown variant `Live`, expected one of `bench`, `live`, `read-only`"},
        {R"(, "identity": {"kind": "username"})", "missing field `user`"},
        {R"(, "identity": {"kind": "Username", "user": "u"})",
         "unknown variant `Username`, expected one of `anonymous`, `username`, `certificate`"},
        {R"(, "identity": {"user": "u"})", "missing field `kind`"},
        {R"(, "subs": [{"id": 1, "qos": 0}])", "missing field `filter`"},
        {R"(, "name": "again")", "duplicate field `name`"},
    };
    for (const Case& c : cases) {
        auto list = mqtt_ui::store::read_store_text(document(c.extra));
        ASSERT_FALSE(list) << c.extra;
        EXPECT_TRUE(list.error().starts_with(c.message)) << c.extra << " gave: " << list.error();
        EXPECT_NE(list.error().find(" at line "), std::string::npos) << list.error();
    }
    auto no_url = mqtt_ui::store::read_store_text(document("", false));
    ASSERT_FALSE(no_url);
    EXPECT_TRUE(no_url.error().starts_with("missing field `url`")) << no_url.error();
}

TEST(ProfileRead, DocumentLevelRefusals) {
    for (const char* text : {R"({"connections": []})", R"({"version": -1, "connections": []})",
                             R"({"version": 1.5, "connections": []})", R"({"version": 1})",
                             R"({"version": 1, "connections": null})", R"({"version": 1, "connections": []} x)", ""}) {
        EXPECT_FALSE(mqtt_ui::store::read_store_text(text)) << text;
    }
    // Version 2 shows that the number is not compared with the 1 that store_text writes, and an
    // unknown top-level key is ignored.
    auto later = mqtt_ui::store::read_store_text(R"({"version": 2, "connections": [], "other": 1})");
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->empty());
}

TEST(ProfileWrite, SamplesRoundTripExceptTheSimulatorAddress) {
    auto samples = mqtt_ui::store::sample_profiles();
    samples[1].sim_addr = mqtt_ui::store::SocketAddress{"127.0.0.1", 40000};
    auto back = mqtt_ui::store::read_store_text(mqtt_ui::store::store_text(samples));
    ASSERT_TRUE(back) << back.error();
    // Clearing the address on the expected side states the rule: it is lost on the way through the
    // text, and the rest must come back equal.
    samples[1].sim_addr.reset();
    EXPECT_EQ(*back, samples);
}

TEST(ProfileWrite, EveryKeyInOrderWithNullsAndTheStoreLayout) {
    const auto samples = mqtt_ui::store::sample_profiles();
    EXPECT_EQ(mqtt_ui::store::store_text({}), "{\n  \"version\": 1,\n  \"connections\": []\n}");
    const std::string text = mqtt_ui::store::store_text({samples[1]});
    // The comparison is character for character, so key order, two-space indents, the absence of a
    // final newline and nulls written out instead of left off are all part of the format.
    const std::string expected = R"({
  "version": 1,
  "connections": [
    {
      "id": "mqsim",
      "name": "MQTT simulator",
      "initials": "MQ",
      "color": "#7B61D1",
      "site": "bench",
      "safety": "bench",
      "url": "mqtt://localhost:1883",
      "version": 5,
      "client_id": "",
      "clean": true,
      "session_expiry_s": null,
      "keep_alive_s": 60,
      "receive_maximum": 10,
      "maximum_packet_size": 1048576,
      "topic_alias_maximum": 10,
      "request_problem_info": true,
      "send_topic_aliases": true,
      "identity": {
        "kind": "anonymous"
      },
      "tls": null,
      "will": null,
      "sparkplug": {
        "on": true,
        "primary_host": null
      },
      "subs": [
        {
          "id": 1,
          "filter": "spBv1.0/Bench/#",
          "qos": 0,
          "nl": false,
          "rap": false,
          "rh": 0,
          "note": "the simulated edge node"
        },
        {
          "id": 2,
          "filter": "bench/#",
          "qos": 1,
          "nl": true,
          "rap": false,
          "rh": 0,
          "note": "JSON publishers; no local: our own publishes are not echoed"
        }
      ],
      "sim": true
    }
  ]
})";
    EXPECT_EQ(text, expected);
}

TEST(ProfileWrite, ControlCharactersAndBrokenUtf8StayReadable) {
    Profile p = mqtt_ui::store::sample_profiles()[1];
    p.name = std::string("a\x01\n\"b\\") + "\xff";
    const std::string text = mqtt_ui::store::store_text({p});
    EXPECT_NE(text.find(R"("a\u0001\n\"b\\)"), std::string::npos) << text;
    auto back = mqtt_ui::store::read_store_text(text);
    ASSERT_TRUE(back) << back.error();
    // The round trip is lossy for the broken byte: 0xFF returns as EF BF BD, which is U+FFFD.
    EXPECT_EQ(back->front().name, "a\x01\n\"b\\\xEF\xBF\xBD");
}

TEST(SampleProfiles, OnlyTheSecondIsTheSimulator) {
    const auto samples = mqtt_ui::store::sample_profiles();
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_FALSE(samples[0].sim);
    EXPECT_TRUE(samples[1].sim);
    EXPECT_FALSE(samples[2].sim);
    EXPECT_EQ(samples[0].tls->sni + ":8883", samples[0].url.substr(8));
    EXPECT_EQ(samples[2].tls->sni + ":8883", samples[2].url.substr(8));
}

}  // namespace
