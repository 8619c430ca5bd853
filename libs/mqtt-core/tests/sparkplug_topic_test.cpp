/*
 * Exercises the Sparkplug topic parser from both sides. Texts it must refuse come first, then
 * texts whose parsed value has to equal one built by the state, node or device factory and whose
 * fmt() must return the same text. The last test ties the MessageType values to their text.
 */
#include <mqtt_core/sparkplug/topic.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mqtt_core::sparkplug;

TEST(SparkplugTopic, NotSparkplug) {
    // The number of levels depends on the type: NDATA followed by a device level fails, and so
    // does DDATA without one. Matching is case-sensitive, so spbv1.0 and ndata fail too.
    for (const char* t : {"spBv1.0", "spBv1.0/", "spBv1.0/STATE", "spBv1.0/STATE/scada-1/", "spBv1.0/STATE/a/b",
                          "spBv1.0/STATE/+", "spBv1.0/plant/NDATA/edge1/pump", "spBv1.0/plant/DDATA/edge1",
                          "spBv1.0/plant/DDATA/edge1/", "spBv1.0/plant/ndata/edge1", "spBv1.0/plant/NSTATE/edge1",
                          "spbv1.0/plant/NDATA/edge1", "spBv1.0//NBIRTH/edge1", "spBv1.0/plant/NBIRTH/ed#ge",
                          "spBv1.0/plant/DCMD/edge1/pump/x", "spBv1.0/pl+nt/NDATA/e", "spBv1.0/plant/NDATA/",
                          "plant/NDATA/edge1", ""})
        EXPECT_FALSE(SparkplugTopic::parse(t)) << t;
}

TEST(SparkplugTopic, ParsesAndWritesBack) {
    const struct {
        const char* topic;
        SparkplugTopic value;
    } cases[] = {
        {"spBv1.0/STATE/scada-1", SparkplugTopic::state("scada-1")},
        {"spBv1.0/plant/NDATA/edge1", SparkplugTopic::node("plant", MessageType::NData, "edge1")},
        {"spBv1.0/plant/NBIRTH/edge1", SparkplugTopic::node("plant", MessageType::NBirth, "edge1")},
        {"spBv1.0/plant/DDATA/edge1/pump", SparkplugTopic::device("plant", MessageType::DData, "edge1", "pump")},
        {"spBv1.0/g/DCMD/e/d", SparkplugTopic::device("g", MessageType::DCmd, "e", "d")},
    };
    for (const auto& c : cases) {
        auto parsed = SparkplugTopic::parse(c.topic);
        ASSERT_TRUE(parsed) << c.topic;
        EXPECT_EQ(*parsed, c.value);
        EXPECT_EQ(parsed->fmt(), c.topic);
    }
    EXPECT_EQ(SparkplugTopic::node("plant", MessageType::NCmd, "edge1").fmt(), "spBv1.0/plant/NCMD/edge1");
}

TEST(SparkplugTopic, MessageTypeOrder) {
    EXPECT_FALSE(is_device_level(MessageType::NCmd));
    EXPECT_TRUE(is_device_level(MessageType::DBirth));
    // The cast relies on the enumerators holding the values 0 to 7; each must survive the trip to
    // text and back.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(parse_message_type(message_type_text(static_cast<MessageType>(i))), static_cast<MessageType>(i));
}

}  // namespace
