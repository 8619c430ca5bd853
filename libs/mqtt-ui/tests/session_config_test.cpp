#include <mqtt_ui/store/samples.hpp>
#include <mqtt_ui/plugin/session_config.hpp>

#include <mqtt_engine/tls_config.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using mqtt_ui::plugin::BrokerAddress;

TEST(BrokerUrl, Addresses) {
    struct Case {
        const char* url;
        BrokerAddress expected;
    };
    const Case cases[] = {
        {"MQTTS://Host:8884/", {"Host", 8884, true}},
        {"  mqtt://[::1]:1883 ", {"::1", 1883, false}},
        {"mqtt://host:+1883", {"host", 1883, false}},
        {"mqtt://host", {"host", 1883, false}},
        {"ssl://host", {"host", 8883, true}},
        {"tcp://10.0.0.2:0", {"10.0.0.2", 0, false}},
        {"tls://[fe80::1]", {"fe80::1", 8883, true}},
        {"mqtt://[2001:db8::10]:20", {"2001:db8::10", 20, false}},
    };
    for (const Case& c : cases) {
        auto got = mqtt_ui::plugin::parse_broker_url(c.url);
        ASSERT_TRUE(got) << c.url << ": " << got.error();
        EXPECT_EQ(*got, c.expected) << c.url;
    }
}

TEST(BrokerUrl, Refusals) {
    struct Case {
        const char* url;
        const char* error;
    };
    const Case cases[] = {
        {"host:1883", "Write the URL as mqtt://host:port or mqtts://host:port"},
        {"ws://h:80", "WebSocket brokers (ws://, wss://) are not supported yet"},
        {"WSS://h", "WebSocket brokers (ws://, wss://) are not supported yet"},
        {"amqp://h", "Unknown scheme amqp://: use mqtt:// or mqtts://"},
        {"AMQP://h", "Unknown scheme amqp://: use mqtt:// or mqtts://"},
        {"://h", "Unknown scheme ://: use mqtt:// or mqtts://"},
        {"mqtt://host:", " is not a port"},
        {"mqtt://host:+", "+ is not a port"},
        {"mqtt://host:70000", "70000 is not a port"},
        {"mqtt://host:1x", "1x is not a port"},
        {"mqtt:///", "The URL has no host"},
        {"mqtt://:1883", "The URL has no host"},
        {"mqtt://ops:secret@host:1883", "Leave the user name and password out of the URL: set them in the connection's login"},
        {"mqtt://fe80::1", "Put an IPv6 address in brackets, as in mqtt://[fe80::1]:1883"},
        {"mqtt://2001:db8::10:20", "Put an IPv6 address in brackets, as in mqtt://[fe80::1]:1883"},
        {"mqtts://::1", "Put an IPv6 address in brackets, as in mqtt://[fe80::1]:1883"},
        {"mqtt://[fe80::1:1883", "Put an IPv6 address in brackets, as in mqtt://[fe80::1]:1883"},
    };
    for (const Case& c : cases) {
        auto got = mqtt_ui::plugin::parse_broker_url(c.url);
        ASSERT_FALSE(got) << c.url;
        EXPECT_EQ(got.error(), c.error) << c.url;
    }
}

TEST(ValidateProfile, PlantBrokerSettings) {
    hvx_test::ScopedEnv home("HOME", "/home/op");
    auto s = mqtt_ui::plugin::validate_profile(mqtt_ui::store::sample_profiles()[0], hvx_core::Secret("pw"));
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->conn_id, "broker");
    EXPECT_EQ(s->port, 8883);
    ASSERT_TRUE(s->tls);
    EXPECT_TRUE(s->tls->verify);
    EXPECT_EQ(s->tls->ca, mqtt_engine::PemSource{std::filesystem::path("/home/op/pki/cold-storage-ca.pem")});
    EXPECT_EQ(s->tls->alpn, std::vector<std::string>{"mqtt"});
    EXPECT_EQ(s->sni, s->host);
    EXPECT_EQ(s->user_name, "hvx-ops");
    ASSERT_TRUE(s->password);
    EXPECT_EQ(s->session_expiry_s, 3600u);
    EXPECT_EQ(s->request_problem_info, true);
    ASSERT_TRUE(s->will);
    EXPECT_EQ(s->will->content_type, "application/json");
    ASSERT_EQ(s->initial_subs.size(), 6u);
    EXPECT_EQ(s->initial_subs[4].id, 5u);
    EXPECT_EQ(s->initial_subs[3].opts.retain_handling, 1);
    EXPECT_TRUE(s->initial_subs[5].opts.retain_as_published);
}

TEST(ValidateProfile, Version4DropsMqtt5ItemsAndOutOfRangeValuesAreClamped) {
    auto p = mqtt_ui::store::sample_profiles()[0];
    p.version = 4;
    p.subs[0].qos = 7;
    p.subs[0].rh = 5;
    p.subs[0].nl = true;  // kept from the profile's MQTT 5 days, with the sample's RH 1 and RAP
    p.will->qos = 7;
    p.identity = mqtt_ui::store::Anonymous{};
    auto s = mqtt_ui::plugin::validate_profile(p, hvx_core::Secret("pw"));
    ASSERT_TRUE(s) << s.error();
    EXPECT_FALSE(s->mqtt5());
    EXPECT_FALSE(s->session_expiry_s);
    EXPECT_FALSE(s->receive_maximum);
    EXPECT_FALSE(s->request_problem_info);
    EXPECT_FALSE(s->initial_subs[0].id);
    EXPECT_EQ(s->initial_subs[0].opts.qos, mqtt_core::QoS::AtMostOnce);
    for (const mqtt_engine::SubRequest& r : s->initial_subs)
        EXPECT_EQ(r.opts, mqtt_core::SubOptions{.qos = r.opts.qos}) << r.filter << ": MQTT 3.1.1 sends the QoS alone";
    EXPECT_EQ(s->will->qos, 1);
    EXPECT_FALSE(s->password) << "a password goes out only with a user name";
    p.version = 3;
    const auto v5 = mqtt_ui::plugin::validate_profile(p);
    EXPECT_TRUE(v5->mqtt5());
    EXPECT_EQ(v5->initial_subs[0].opts.retain_handling, 2);
    EXPECT_TRUE(v5->initial_subs[0].opts.no_local);
    EXPECT_EQ(v5->initial_subs[3].opts.retain_handling, 1);
    EXPECT_TRUE(v5->initial_subs[5].opts.retain_as_published);
}

TEST(ValidateProfile, SimulatorAddressRedirectsButSniKeepsTheUrlHost) {
    auto p = mqtt_ui::store::sample_profiles()[1];
    p.url = "mqtts://bench.example:8883";
    p.sim_addr = mqtt_ui::store::SocketAddress{"127.0.0.1", 41883};
    auto s = mqtt_ui::plugin::validate_profile(p);
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->host, "127.0.0.1");
    EXPECT_EQ(s->port, 41883);
    EXPECT_EQ(s->sni, "bench.example");
    EXPECT_TRUE(s->tls->verify);
    p.url = "mqtt://h:1";
    EXPECT_FALSE(mqtt_ui::plugin::validate_profile(p)->tls);
    p.url = "ws://h";
    EXPECT_EQ(mqtt_ui::plugin::validate_profile(p).error(), "WebSocket brokers (ws://, wss://) are not supported yet");
}

// Sparkplug data without a birth asks its node for a rebirth, except on a connection that must not
// publish or does not follow Sparkplug.
TEST(ValidateProfile, RebirthRequestsFollowSafetyAndSparkplug) {
    auto p = mqtt_ui::store::sample_profiles()[1];
    const struct {
        mqtt_ui::store::Safety safety;
        bool sparkplug;
        bool asks;
    } cases[] = {
        {mqtt_ui::store::Safety::Bench, true, true},
        {mqtt_ui::store::Safety::Live, true, true},
        {mqtt_ui::store::Safety::ReadOnly, true, false},
        {mqtt_ui::store::Safety::Bench, false, false},
    };
    for (const auto& c : cases) {
        p.safety = c.safety;
        p.sparkplug.on = c.sparkplug;
        auto s = mqtt_ui::plugin::validate_profile(p);
        ASSERT_TRUE(s) << s.error();
        EXPECT_EQ(s->ask_rebirth, c.asks) << mqtt_ui::store::safety_text(c.safety) << " " << c.sparkplug;
    }
}

}  // namespace
