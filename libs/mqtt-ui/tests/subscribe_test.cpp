/*
 * Tests the subscribe dialog's logic without drawing it. The typed fields and the connection's
 * profile go into check_subscription, and message_line turns the result into the text under the
 * field. subscribe takes the same two inputs and returns the profile with the new subscription at
 * its end, together with the command for the engine. The profile's protocol version decides which
 * options and whether an identifier reach that command.
 */
#include <mqtt_ui/subscriptions/subscribe_dialog.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mqtt_ui;
using namespace mqtt_ui::store;
using namespace mqtt_ui::subscriptions;
using mqtt_engine::EngineCommand;

// Each id gets the filter "plant/<id>", so profile_with({1}) already holds "plant/1", which the
// duplicate case relies on. Version 5 is MQTT 5, and 4 is the protocol level of MQTT 3.1.1.
Profile profile_with(std::vector<std::uint32_t> ids, std::uint8_t version = 5) {
    Profile p;
    p.id = "line-a";
    p.version = version;
    for (std::uint32_t id : ids) p.subs.push_back(Sub{id, "plant/" + std::to_string(id), 0, false, false, 0, ""});
    return p;
}

SubscribeDialog typed(std::string filter) {
    SubscribeDialog d;
    d.conn = "line-a";
    d.filter = std::move(filter);
    return d;
}

TEST(Subscribe, FilterChecksAndTheLineUnderTheField) {
    const Profile p = profile_with({1});
    struct Case {
        const char* filter;
        bool can;
        const char* line;
        bool error;
    };
    // An empty field and a blank one differ: "" cannot be subscribed but still shows the plain
    // hint, while "   " is an error. " plant/1 " is compared after trimming, so it clashes with
    // the "plant/1" in the profile.
    const Case cases[] = {
        {"", false, "+ one level, # the rest; $share/<group>/<filter> shares it", false},
        {"   ", false, "a topic is at least one character", true},
        {"plant/#", true, "+ one level, # the rest; $share/<group>/<filter> shares it", false},
        {"plant/#/x", false, "# must be the whole last level", true},
        {"$share//plant/#", false, "$share/<group>/<filter>: the group is empty", true},
        {" plant/1 ", false, "This session already has that filter", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const SubscribeDialog d = typed(c.filter);
        const SubscribeCheck check = check_subscription(d, p);
        EXPECT_EQ(check.can_subscribe(), c.can);
        const MessageLine line = message_line(d, check);
        EXPECT_EQ(line.text, c.line);
        EXPECT_EQ(line.error, c.error);
    }
}

// MQTT 5 makes No Local on a shared subscription a Protocol Error; MQTT 3.1.1 never sends it.
TEST(Subscribe, NoLocalIsRefusedOnASharedSubscription) {
    struct Case {
        const char* filter;
        bool no_local;
        std::uint8_t version;
        bool can;
        const char* line;
    };
    const char* hint = "+ one level, # the rest; $share/<group>/<filter> shares it";
    // The second case has spaces around it, so the shared prefix must be looked for in the trimmed
    // text. The last one passes with No Local set because the version is 4.
    const Case cases[] = {
        {"$share/g/plant/#", true, 5, false, "No Local cannot be set on a shared subscription."},
        {" $share/g/plant/# ", true, 5, false, "No Local cannot be set on a shared subscription."},
        {"$share/g/plant/#", false, 5, true, hint},
        {"plant/#", true, 5, true, hint},
        {"$share/g/plant/#", true, 4, true, hint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filter << " no_local " << c.no_local << " version " << int(c.version));
        SubscribeDialog d = typed(c.filter);
        d.no_local = c.no_local;
        const SubscribeCheck check = check_subscription(d, profile_with({1}, c.version));
        EXPECT_EQ(check.can_subscribe(), c.can);
        const MessageLine line = message_line(d, check);
        EXPECT_EQ(line.text, c.line);
        // No filter here is empty, so a refusal and an error line go together; an empty field
        // would break that pairing.
        EXPECT_EQ(line.error, !c.can);
    }
}

TEST(Subscribe, SavesTheTrimmedFilterUnderTheNextIdAndAsksTheSession) {
    SubscribeDialog d = typed("  cold/+/compressor/#  ");
    d.note = "  compressors ";
    d.qos = 2;
    d.retain_handling = 1;
    d.no_local = true;
    // The ids 1, 2, 7 lead to 8: the gap at 3 is not filled, and the count of three does not make
    // it 4.
    const Subscription made = subscribe(d, profile_with({1, 2, 7}));
    const Sub& added = made.profile.subs.back();
    // After id, filter and QoS come No Local (true), Retain As Published (false), Retain Handling
    // (1) and the note, which is trimmed like the filter.
    EXPECT_EQ(added, (Sub{8, "cold/+/compressor/#", 2, true, false, 1, "compressors"}));
    const auto& command = std::get<EngineCommand::Subscribe>(made.command.value);
    EXPECT_EQ(command.id, "line-a");
    EXPECT_EQ(command.request.id, 8u);
    EXPECT_EQ(command.request.filter, "cold/+/compressor/#");
    EXPECT_EQ(command.request.opts.qos, mqtt_core::QoS::ExactlyOnce);
    EXPECT_TRUE(command.request.opts.no_local);
    EXPECT_EQ(command.request.opts.retain_handling, 1);

    // With no ids to follow, numbering starts at 1, as MQTT 5 does not allow 0 as a Subscription
    // Identifier.
    EXPECT_EQ(subscribe(typed("a"), profile_with({})).profile.subs.back().id, 1u) << "the first subscription";
}

TEST(Subscribe, MqttThreeCarriesNoIdentifierAndNoVersionFiveOptions) {
    SubscribeDialog d = typed("a/b");
    d.no_local = true;
    d.retain_as_published = true;
    d.retain_handling = 2;  // the picker is drawn for MQTT 3.1.1 too
    const Subscription made = subscribe(d, profile_with({3}, 4));
    const auto& request = std::get<EngineCommand::Subscribe>(made.command.value).request;
    // MQTT 3.1.1 has no Subscription Identifier, so the request goes without one, although the
    // saved subscription still gets id 4, after the 3.
    EXPECT_FALSE(request.id);
    EXPECT_FALSE(request.opts.no_local);
    // Comparing the whole struct also catches an option that the single checks miss. The dialog's
    // QoS was left alone, so its default is at least once.
    EXPECT_EQ(request.opts, mqtt_core::SubOptions{.qos = mqtt_core::QoS::AtLeastOnce}) << "the QoS alone";
    // The options are cleared in the saved profile as well, not just in the request, though the
    // dialog had all three set.
    EXPECT_FALSE(made.profile.subs.back().nl);
    EXPECT_FALSE(made.profile.subs.back().rap);
    EXPECT_EQ(made.profile.subs.back().rh, 0);
    EXPECT_EQ(made.profile.subs.back().id, 4u);
}

}  // namespace
