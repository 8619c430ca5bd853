// Typed MQTT tag addresses: the topic alone, with a JSON path or with a Sparkplug metric, and the
// texts that are refused.
#include <mqtt_ui/proto/tag_address.hpp>

#include <gtest/gtest.h>

namespace {

using halvex::project::MqttAddress;
using mqtt_ui::proto::parse_tag_address;

TEST(TagAddress, TypedTexts) {
    // A case without an address is a text that must be refused, and only then is error compared.
    struct Case {
        const char* text;
        std::optional<MqttAddress> address;
        std::string error;
    };
    const std::string sp = "spBv1.0/Cold/DDATA/gw-a/room-2";
    const std::vector<Case> cases{
        {"bench/sensors/flow", MqttAddress{"bench/sensors/flow", {}, {}}, ""},
        {"bench/sensors/flow \u00b7 $.lpm", MqttAddress{"bench/sensors/flow", {}, "$.lpm"}, ""},
        {"  spBv1.0/Cold/DDATA/gw-a/room-2\u00b7Temp \u00b7 C  ", MqttAddress{sp, "Temp \u00b7 C", {}}, ""},
        {"spBv1.0/Cold/NDATA/gw-a \u00b7 Uptime", MqttAddress{"spBv1.0/Cold/NDATA/gw-a", "Uptime", {}}, ""},
        {"bench/flow \u00b7 ", MqttAddress{"bench/flow", {}, {}}, ""},
        {"bench/flow \u00b7 lpm", std::nullopt, "bench/flow is not a Sparkplug topic: lpm cannot be a metric (write a JSON path, $.lpm)"},
        {"spBv1.0/STATE/host1 \u00b7 online", std::nullopt,
         "spBv1.0/STATE/host1 is not a Sparkplug topic: online cannot be a metric (write a JSON path, $.online)"},
        {"cold/+/status \u00b7 $.x", std::nullopt, "cold/+/status is a filter: a tag names one topic"},
        {"cold/#", std::nullopt, "cold/# is a filter: a tag names one topic"},
        {"   ", std::nullopt, "Write the topic, then \u00b7 and a metric or a $.path"},
        {"\u00b7 $.x", std::nullopt, "Write the topic, then \u00b7 and a metric or a $.path"},
    };
    for (const Case& c : cases) {
        auto got = parse_tag_address(c.text);
        if (c.address) {
            ASSERT_TRUE(got) << c.text << ": " << got.error();
            EXPECT_EQ(*got, *c.address) << c.text;
        } else {
            ASSERT_FALSE(got) << c.text;
            EXPECT_EQ(got.error(), c.error) << c.text;
        }
    }
}

TEST(TagAddress, Decoders) {
    const auto list = mqtt_ui::proto::decoder_list();
    // The size is asserted first because the lines below index up to 2, and they also fix the
    // order of the list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, "mqtt5");
    EXPECT_EQ(list[1].label, "MQTT 3.1.1");
    EXPECT_EQ(list[2].id, "spb");
}

}  // namespace
