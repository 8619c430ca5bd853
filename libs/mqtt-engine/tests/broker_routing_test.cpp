// The bench broker's routing over real loopback connections: overlapping subscriptions, No Local,
// Retain As Published, shared groups, the retained store, what subscribers receive of a
// publisher's properties, and a session whose subscriptions go to none and come back.
#include <mqtt_engine_testing/broker_fixture.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace broker_test {
namespace {

// Sends messages through a real broker over loopback and checks which subscriber gets which copy,
// with what QoS, flags, properties and payload. Each test starts its own broker, so no retained
// message or session carries over to the next. Separate connections have no order among
// themselves, so where it matters a test waits for a reply on the publisher's connection, or sends
// a second message behind the first as a marker. That nothing arrives is shown by a receive with a
// short limit that comes back empty.
TEST(BrokerRouting, ASessionWhoseLastSubscriptionGoesSubscribesAfreshLater) {
    RunningBroker broker;
    TestClient pub(broker.port(), Version::V5);
    ASSERT_TRUE(pub.connect(make_connect("pub", Version::V5)));
    ASSERT_TRUE(pub.publish(message("a/kept", "retained", 0, 0, true)));
    // A QoS 0 publish has no acknowledgement, so a ping sent behind it on the same connection
    // stands in for one. Without it the other client's subscription could overtake the message,
    // which would then arrive as a live one.
    ASSERT_TRUE(pub.send(PingReq{}));
    auto stored = pub.receive();  // behind the retained message
    ASSERT_TRUE(stored && std::holds_alternative<PingResp>(*stored));
    TestClient sub(broker.port(), Version::V5);
    ASSERT_TRUE(sub.connect(make_connect("sub", Version::V5)));
    // Hands back the UNSUBACK's codes, one per filter in the order asked. With no answer or
    // another packet the list is empty, so the comparison at the call fails instead of std::get
    // throwing.
    const auto unsubscribe = [&](std::uint16_t pid, std::vector<std::string> filters) {
        EXPECT_TRUE(sub.send(Unsubscribe{pid, {}, std::move(filters)}));
        auto ack = sub.receive();
        return ack && std::holds_alternative<UnsubAck>(*ack) ? std::get<UnsubAck>(*ack).codes : std::vector<std::uint8_t>{};
    };
    // Retain Handling 1: the retained message comes only with a subscription that is new.
    ASSERT_TRUE(sub.subscribe(1, {filter("a/#", 0, false, false, 1), filter("b", 0)}));
    auto first = sub.receive_publish();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->topic, "a/kept");

    // 0x00 means the subscription was removed and 0x11 that there was none: "c" was never
    // subscribed. After this the session is still connected but holds no subscription.
    EXPECT_EQ(unsubscribe(2, {"a/#", "b", "c"}), (std::vector<std::uint8_t>{0x00, 0x00, 0x11}));
    ASSERT_TRUE(pub.publish(message("a/x", "unheard")));
    EXPECT_FALSE(sub.receive(300)) << "a message came with no subscription left";
    // Asking again for a filter already removed has to give 0x11, also when the session has no
    // subscription at all.
    EXPECT_EQ(unsubscribe(3, {"a/#"}), (std::vector<std::uint8_t>{0x11}));

    // The same filter with Retain Handling 1 as at the start. Had the broker kept a trace of the
    // old subscription, it would count as existing and the retained message would stay away.
    ASSERT_TRUE(sub.subscribe(4, {filter("a/#", 0, false, false, 1)}));
    auto again = sub.receive_publish();
    ASSERT_TRUE(again) << "the subscription was not new again";
    EXPECT_EQ(again->topic, "a/kept");
    // The retained message alone would not show that live routing works again, so a plain one
    // follows.
    ASSERT_TRUE(pub.publish(message("a/x", "heard")));
    auto heard = sub.receive_publish();
    ASSERT_TRUE(heard);
    EXPECT_EQ(text(heard->payload), "heard");
}

// Both filters match "plant/a", one granted QoS 0 and the other QoS 1. The single copy goes out at
// the lower of the published QoS and the highest granted one, min(1, max(0, 1)) = 1, and names
// both subscriptions by identifier.
TEST(BrokerRouting, OverlappingSubscriptionsDeliverOnceAtTheHighestQosWithEveryIdentifier) {
    RunningBroker broker;
    TestClient sub(broker.port(), Version::V5);
    ASSERT_TRUE(sub.connect(make_connect("sub", Version::V5)));
    Properties id1, id2;
    id1.push_back(SubscriptionIdentifier{1});
    id2.push_back(SubscriptionIdentifier{2});
    ASSERT_TRUE(sub.subscribe(1, {filter("plant/#", 0)}, id1));
    ASSERT_TRUE(sub.subscribe(2, {filter("plant/+", 1)}, id2));

    TestClient pub(broker.port(), Version::V5);
    ASSERT_TRUE(pub.connect(make_connect("pub", Version::V5)));
    // Published at QoS 1 with packet identifier 5. It carries one property that concerns only the
    // publisher's connection, the alias, and one that has to travel on to the subscriber, the user
    // property.
    Publish p = message("plant/a", "x", 1, 5);
    p.props.push_back(TopicAlias{3});
    p.props.push_back(UserProperty{{"k", "v"}});
    ASSERT_TRUE(pub.publish(p));
    auto ack = pub.receive();
    ASSERT_TRUE(ack && std::holds_alternative<PubAck>(*ack));
    EXPECT_EQ(std::get<PubAck>(*ack).reason, 0x00);

    auto got = sub.receive_publish();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->qos, QoS::AtLeastOnce);
    EXPECT_EQ(got->topic, "plant/a");
    EXPECT_EQ(subscription_ids(got->props), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_FALSE(got->props.first<TopicAlias>());  // the publisher's alias stays with the publisher
    EXPECT_EQ(got->props.first<UserProperty>()->value, "v");
    EXPECT_FALSE(sub.receive(300)) << "a second copy arrived";

    // Nobody listens here: MQTT 5 says so in the acknowledgement.
    ASSERT_TRUE(pub.publish(message("elsewhere", "x", 1, 6)));
    ack = pub.receive();
    ASSERT_TRUE(ack && std::holds_alternative<PubAck>(*ack));
    // Reason 0x10 is "no matching subscribers", a success code: the message was accepted. The
    // earlier publish, which had a subscriber, got 0x00.
    EXPECT_EQ(std::get<PubAck>(*ack).reason, 0x10);
}

TEST(BrokerRouting, NoLocalKeepsOwnMessagesAwayButNotOthers) {
    RunningBroker broker;
    TestClient a(broker.port(), Version::V5);
    TestClient b(broker.port(), Version::V5);
    ASSERT_TRUE(a.connect(make_connect("a", Version::V5)));
    ASSERT_TRUE(b.connect(make_connect("b", Version::V5)));
    ASSERT_TRUE(a.subscribe(1, {filter("chat", 0, /*no_local=*/true)}));
    // The two messages come over different connections and may be handled in either order. A
    // wrongly delivered "mine" is caught both ways: ahead of "theirs" by the payload check, behind
    // it by the final empty receive.
    ASSERT_TRUE(a.publish(message("chat", "mine")));
    ASSERT_TRUE(b.publish(message("chat", "theirs")));
    auto got = a.receive_publish();
    ASSERT_TRUE(got);
    EXPECT_EQ(text(got->payload), "theirs");
    EXPECT_FALSE(a.receive(300));
}

TEST(BrokerRouting, RetainAsPublishedDecidesTheRetainFlagOfLiveDeliveries) {
    RunningBroker broker;
    TestClient plain(broker.port(), Version::V5);
    TestClient rap(broker.port(), Version::V5);
    ASSERT_TRUE(plain.connect(make_connect("plain", Version::V5)));
    ASSERT_TRUE(rap.connect(make_connect("rap", Version::V5)));
    // Both subscriptions exist before the publish, so both copies are live deliveries. Without
    // Retain As Published the broker clears the retain flag; with it the flag stays as the
    // publisher set it.
    ASSERT_TRUE(plain.subscribe(1, {filter("r/t", 0)}));
    ASSERT_TRUE(rap.subscribe(1, {filter("r/t", 0, false, /*rap=*/true)}));
    // The publisher speaks MQTT 3.1.1, which has no such option: the outcome depends on the
    // subscriber's side alone.
    TestClient pub(broker.port(), Version::V311);
    ASSERT_TRUE(pub.connect(make_connect("pub", Version::V311)));
    ASSERT_TRUE(pub.publish(message("r/t", "1", 0, 0, /*retain=*/true)));
    auto p1 = plain.receive_publish();
    auto p2 = rap.receive_publish();
    ASSERT_TRUE(p1 && p2);
    EXPECT_FALSE(p1->retain);
    EXPECT_TRUE(p2->retain);
}

TEST(BrokerRouting, SharedGroupAlternatesBetweenOnlineMembers) {
    RunningBroker broker;
    TestClient m1(broker.port(), Version::V5);
    TestClient m2(broker.port(), Version::V311);
    ASSERT_TRUE(m1.connect(make_connect("m1", Version::V5)));
    ASSERT_TRUE(m2.connect(make_connect("m2", Version::V311)));
    // In "$share/g1/work/#" the group is g1 and the filter matched against topics is "work/#". The
    // members speak different protocol versions and still form one group.
    ASSERT_TRUE(m1.subscribe(1, {filter("$share/g1/work/#", 0)}));
    ASSERT_TRUE(m2.subscribe(1, {filter("$share/g1/work/#", 0)}));
    TestClient pub(broker.port(), Version::V5);
    ASSERT_TRUE(pub.connect(make_connect("pub", Version::V5)));
    // All six go over one connection, so the broker takes them in the order 0 to 5; the payload is
    // the number.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(pub.publish(message("work/item", std::to_string(i))));

    std::vector<std::string> one, two;
    // The pairs hold pointers, so the loop works on the clients and vectors above although the
    // pairs themselves are copied.
    for (auto [member, got] : {std::pair{&m1, &one}, std::pair{&m2, &two}}) {
        for (int i = 0; i < 3; ++i)
            if (auto p = member->receive_publish()) got->push_back(text(p->payload));
        EXPECT_FALSE(member->receive_publish(300)) << "a member got more than its turns";
    }
    // These have to stop the test on failure, since front() and the indexing below need three
    // entries in each list.
    ASSERT_EQ(one.size(), 3u);
    ASSERT_EQ(two.size(), 3u);
    // Strict alternation: every message reaches exactly one member, the members taking turns.
    std::vector<std::string> merged;
    // Which member gets the first turn is left open: whoever holds "0" is put first. With {0, 2,
    // 4} and {1, 3, 5} the merge gives 0 to 5, while a split such as {0, 1, 2} and {3, 4, 5} would
    // give 0, 3, 1, 4, 2, 5.
    const std::vector<std::string>& first = one.front() == "0" ? one : two;
    const std::vector<std::string>& second = one.front() == "0" ? two : one;
    for (std::size_t i = 0; i < 3; ++i) {
        merged.push_back(first[i]);
        merged.push_back(second[i]);
    }
    EXPECT_EQ(merged, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
}

// One message to several sessions at once, plain and shared subscriptions of both versions, and to
// the retained store: every copy carries the whole payload, whichever is delivered last.
TEST(BrokerRouting, EveryCopyOfAMessageCarriesItsPayload) {
    struct Subscriber {
        const char* id;
        Version version;
        const char* filter;
    };
    // Every filter matches "copies/one". "shared-5" is alone in its group, so the group's copy has
    // to go to it, and it sits between plain subscribers on purpose of the check: a payload given
    // away to one copy would be missing in another.
    const std::vector<Subscriber> subscribers{
        {"plain-5", Version::V5, "copies/#"},
        {"plain-311", Version::V311, "copies/one"},
        {"shared-5", Version::V5, "$share/g/copies/#"},
        {"plain-5-late", Version::V5, "copies/+"},
    };
    RunningBroker broker;
    std::vector<std::unique_ptr<TestClient>> clients;
    for (const auto& s : subscribers) {
        // Held by pointer, so a growing vector does not move a client whose connection is open.
        clients.push_back(std::make_unique<TestClient>(broker.port(), s.version));
        ASSERT_TRUE(clients.back()->connect(make_connect(s.id, s.version))) << s.id;
        ASSERT_TRUE(clients.back()->subscribe(1, {filter(s.filter, 1)})) << s.id;
    }
    TestClient pub(broker.port(), Version::V5);
    ASSERT_TRUE(pub.connect(make_connect("pub", Version::V5)));
    // Long enough to need a three-byte Remaining Length, as two bytes end at 16,383.
    const std::string payload(20'000, 'p');
    ASSERT_TRUE(pub.publish(message("copies/one", payload, 1, 1, true)));
    // Clients were added in the order of the subscriber list, so one index serves both.
    for (std::size_t i = 0; i < subscribers.size(); ++i) {
        auto got = clients[i]->receive_publish();
        ASSERT_TRUE(got) << subscribers[i].id;
        EXPECT_EQ(text(got->payload), payload) << subscribers[i].id;
    }
    // This client subscribes after the live copies were received, so what it gets comes from the
    // retained store.
    TestClient later(broker.port(), Version::V311);
    ASSERT_TRUE(later.connect(make_connect("later", Version::V311)));
    ASSERT_TRUE(later.subscribe(1, {filter("copies/one", 0)}));
    auto kept = later.receive_publish();
    ASSERT_TRUE(kept);
    EXPECT_EQ(text(kept->payload), payload) << "the retained copy";
}

TEST(BrokerRouting, SharedSubscriptionsSwitchedOffAreRefusedPerVersion) {
    auto config = RunningBroker::quiet_config();
    config.shared_subscriptions = false;
    RunningBroker broker(config);
    for (Version v : {Version::V5, Version::V311}) {
        TestClient c(broker.port(), v);
        ASSERT_TRUE(c.connect(make_connect("c", v)));
        // One filter is a well-formed shared subscription and the other is malformed, as "#" has
        // to fill a whole level. The packet is sent directly so that the test can read both codes.
        ASSERT_TRUE(c.send(Subscribe{1, {}, {filter("$share/g/x", 0), filter("a/+/b#", 0)}}));
        auto ack = c.receive();
        ASSERT_TRUE(ack && std::holds_alternative<SubAck>(*ack));
        // MQTT 5 tells the causes apart, 0x9E for shared subscriptions not supported and 0x8F for
        // an invalid filter. MQTT 3.1.1 has the single failure code 0x80. The connection stays
        // usable for the SUBACK in both.
        const auto want = v == Version::V5 ? std::vector<std::uint8_t>{0x9E, 0x8F} : std::vector<std::uint8_t>{0x80, 0x80};
        EXPECT_EQ(std::get<SubAck>(*ack).codes, want);
    }
}

TEST(BrokerRetained, StoreReplaceClearAndRetainHandling) {
    RunningBroker broker;
    TestClient pub(broker.port(), Version::V5);
    ASSERT_TRUE(pub.connect(make_connect("pub", Version::V5)));
    ASSERT_TRUE(pub.publish(message("dev/1", "old", 0, 0, true)));
    ASSERT_TRUE(pub.publish(message("dev/1", "new", 0, 0, true)));
    ASSERT_TRUE(pub.publish(message("dev/2", "two", 1, 1, true)));
    ASSERT_TRUE(pub.receive());  // PUBACK: the three are stored once it is here
    // Three messages, but two topics: "new" took the place of "old" under "dev/1".
    EXPECT_EQ(broker.core().stats().retained_topics, (std::vector<std::string>{"dev/1", "dev/2"}));

    TestClient sub(broker.port(), Version::V5);
    ASSERT_TRUE(sub.connect(make_connect("sub", Version::V5)));
    // The subscription allows QoS 1, and a retained message goes out at the lower of that and its
    // stored QoS: min(0, 1) = 0 for "dev/1" and min(1, 1) = 1 for "dev/2".
    ASSERT_TRUE(sub.send(Subscribe{1, {}, {filter("dev/#", 1, false, false, 1)}}));
    ASSERT_TRUE(sub.receive());  // SUBACK
    auto r1 = sub.receive_publish();
    auto r2 = sub.receive_publish();
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ(text(r1->payload), "new");
    EXPECT_TRUE(r1->retain);
    EXPECT_EQ(r1->qos, QoS::AtMostOnce);  // stored at QoS 0
    EXPECT_EQ(r2->qos, QoS::AtLeastOnce);
    // Only the QoS 1 copy has a packet identifier to acknowledge. This ends its delivery before
    // the checks that expect silence.
    ASSERT_TRUE(sub.send(PubAck{{r2->pid, 0, {}}}));

    // Retain Handling 1 on an existing subscription: no retained messages again; 0: all of them.
    ASSERT_TRUE(sub.send(Subscribe{2, {}, {filter("dev/#", 1, false, false, 1)}}));
    ASSERT_TRUE(sub.receive());
    EXPECT_FALSE(sub.receive(300));
    // The same filter again replaces the subscription, now at QoS 0, so the two repeated copies
    // need no acknowledgement.
    ASSERT_TRUE(sub.send(Subscribe{3, {}, {filter("dev/#", 0, false, false, 0)}}));
    ASSERT_TRUE(sub.receive());
    EXPECT_TRUE(sub.receive_publish());
    EXPECT_TRUE(sub.receive_publish());

    // An empty retained message clears the topic and still reaches those online.
    ASSERT_TRUE(pub.publish(message("dev/1", "", 0, 0, true)));
    // Waiting for the live copy first makes sure the publish has reached the broker before its
    // store is read.
    auto cleared = sub.receive_publish();
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(cleared->payload.empty());
    EXPECT_EQ(broker.core().stats().retained_topics, (std::vector<std::string>{"dev/2"}));
}

TEST(BrokerRetained, DollarTopicsSkipLeadingWildcards) {
    RunningBroker broker;
    TestClient sub(broker.port(), Version::V5);
    ASSERT_TRUE(sub.connect(make_connect("sub", Version::V5)));
    // Neither filter may match "$app/x", as a wildcard in the first level does not cover topics
    // that start with "$". Both match "app/x".
    ASSERT_TRUE(sub.subscribe(1, {filter("#", 0), filter("+/x", 0)}));
    TestClient pub(broker.port(), Version::V5);
    ASSERT_TRUE(pub.connect(make_connect("pub", Version::V5)));
    ASSERT_TRUE(pub.publish(message("$app/x", "hidden")));
    // Sent behind the hidden message on the same connection, so if the hidden one were delivered
    // it would come first and fail the topic check. No timed wait is needed.
    ASSERT_TRUE(pub.publish(message("app/x", "seen")));
    auto got = sub.receive_publish();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->topic, "app/x");
}

}  // namespace
}  // namespace broker_test
