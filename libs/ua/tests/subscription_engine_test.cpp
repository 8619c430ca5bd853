// The subscription engine on its own, with a clock the tests move: revision of intervals and
// queues, sampling and queue overflow, keep-alive and lifetime counters, acknowledgements,
// retransmission and Republish, event filters and their evaluation, propagation of events to
// notifiers, and ConditionRefresh.
#include "subscription_fixture.hpp"

#include <ua/server/namespace_zero.hpp>
#include <ua/server/subscription_engine.hpp>
#include <ua/wire/numeric_range.hpp>
#include <ua/server/service_config.hpp>
#include <ua/wire/error.hpp>

#include <gtest/gtest.h>

namespace {

using namespace ua;
using namespace ua::server;
using opc_core::DataValue;
using opc_core::Value;
using opc_core::Variant;

using namespace ua_test;

TEST(SubscriptionRevision, IntervalsCountsAndQueuesAreRevisedToTheServersLimits) {
    struct Case {
        double interval;
        std::uint32_t keep_alive, lifetime;
        double revised_interval;
        std::uint32_t revised_keep_alive, revised_lifetime;
    };
    // Intervals are held between 250 and 3,600,000 ms and rounded up to a step of 10, as 333
    // becomes 340. The keep-alive count is held between 1 and 10,000. The lifetime is raised to at
    // least three times the revised keep-alive count: 10 and 5 give 30, while 10 and 100 leave 100
    // as asked.
    for (const Case& c : std::vector<Case>{{0, 0, 0, 250, 1, 3},
                                           {100, 10, 5, 250, 10, 30},
                                           {333, 10, 100, 340, 10, 100},
                                           {std::nan(""), 5, 20, 250, 5, 20},
                                           {1e12, 20'000, 1, 3'600'000, 10'000, 30'000}}) {
        Engine e;
        wire::CreateSubscriptionRequest r;
        // NaN compares false with everything, so a limit check by < or > alone would let it
        // through; the table expects the minimum of 250 for it.
        r.requested_publishing_interval = c.interval;
        r.requested_max_keep_alive_count = c.keep_alive;
        r.requested_lifetime_count = c.lifetime;
        const auto response = e.engine.create_subscription(session, r);
        EXPECT_EQ(response.revised_publishing_interval, c.revised_interval) << c.interval;
        EXPECT_EQ(response.revised_max_keep_alive_count, c.revised_keep_alive) << c.interval;
        EXPECT_EQ(response.revised_lifetime_count, c.revised_lifetime) << c.interval;
    }
    struct ItemCase {
        double sampling;
        std::uint32_t queue;
        NodeId node;
        double revised_sampling;
        std::uint32_t revised_queue;
    };
    Engine e;
    const std::uint32_t sub = e.subscribe(500);
    // A sampling interval of -1 takes the subscription's 500 ms, 0 takes the fastest rate of 10
    // ms, and 15 is rounded up to 20. A queue of 0 becomes 1 and a million is cut to 10,000.
    // slow_variable turns a request for 10 ms into 1000, so the limit depends on the node too.
    for (const ItemCase& c : std::vector<ItemCase>{{-1, 0, variable, 500, 1},
                                                   {0, 5, variable, 10, 5},
                                                   {5, 1, variable, 10, 1},
                                                   {15, 2, variable, 20, 2},
                                                   {1000, 1'000'000, variable, 1000, 10'000},
                                                   {10, 1, slow_variable, 1000, 1}}) {
        const auto result = e.monitor_value(sub, c.sampling, c.queue, true, c.node);
        EXPECT_EQ(result.status_code, status::Good);
        EXPECT_EQ(result.revised_sampling_interval, c.revised_sampling) << c.sampling;
        EXPECT_EQ(result.revised_queue_size, c.revised_queue) << c.sampling;
    }
    EXPECT_EQ(e.monitor_value(sub, 10, 1, true, NodeId{1, "missing"}).status_code, status::Bad_NodeIdUnknown);
}

TEST(SubscriptionSampling, SamplesQueueAndOverflowAsTheItemSays) {
    struct Case {
        const char* name;
        double sampling;
        std::uint32_t queue;
        bool discard_oldest;
        std::vector<double> values;        // delivered, in order
        std::vector<bool> overflow;        // per delivered value
    };
    // The value changes every 10 ms (1, 2, 3, ...) for 240 ms; one Publish at 250 ms takes it all.
    for (const Case& c : std::vector<Case>{
             {"every change fits", 10, 100, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}, {}},
             {"sampled every 100 ms", 100, 10, true, {0, 10, 20}, {}},
             {"discard oldest", 10, 3, true, {22, 23, 24}, {true, false, false}},
             {"discard newest", 10, 3, false, {0, 1, 24}, {false, false, true}},
             {"queue of one", 10, 1, true, {24}, {false}}}) {
        Engine e;
        const std::uint32_t sub = e.subscribe(250);
        // The item takes a first sample when it is created, which is why 0 is delivered although
        // the loop below starts at 1.
        e.monitor_value(sub, c.sampling, c.queue, c.discard_oldest);
        // The clock moves first, then the value, then the engine: the sample due at 10 ms sees 1,
        // the one at 20 ms sees 2. With 100 ms sampling only the values at 100 and 200 ms follow
        // the first one, 10 and 20.
        for (int i = 1; i <= 24; ++i) {
            e.now_ms += 10;
            e.set(i);
            e.engine.tick();
        }
        e.publish();
        // The request was queued at 240 ms, before the first publishing cycle at 250, so that
        // cycle answers it with the whole queue. The value is still 24 at 250, so a sample taken
        // then adds nothing.
        e.run_to(250);
        const auto responses = e.responses();
        ASSERT_EQ(responses.size(), 1u) << c.name;
        const auto values = values_of(responses[0].notification_message);
        std::vector<double> numbers;
        for (const auto& v : values) numbers.push_back(number(v));
        // With room for three, discard oldest keeps 22, 23, 24 and marks the first, next to the
        // gap. Discard newest keeps 0 and 1 and overwrites the last entry each time, so 24 ends
        // there with the mark. A queue of one loses values too but sets no mark.
        EXPECT_EQ(numbers, c.values) << c.name;
        // An absent status counts as Good, that is 0. Comparing the whole status with the overflow
        // bits also proves that no other bit is set. The second bound keeps the loop inside values
        // when a case delivers too few.
        for (std::size_t i = 0; i < c.overflow.size() && i < values.size(); ++i)
            EXPECT_EQ(values[i].status.value_or(0) == status::overflow_bits, c.overflow[i]) << c.name << " " << i;
    }
}

// The item samples every 10 ms; were unchanged samples queued, its queue of 10 would be full by
// the first cycle at 250 ms. Only the first sample and the one whose status differs arrive.
TEST(SubscriptionSampling, AnUnchangedValueIsNotSentAgainButAStatusChangeIs) {
    Engine e;
    const std::uint32_t sub = e.subscribe(250);
    e.monitor_value(sub, 10, 10);
    e.run_to(100);
    e.set(0, 0x80320000);  // Bad_SensorFailure, same value
    e.run_to(240);
    e.publish();
    e.run_to(250);
    const auto values = values_of(e.responses().at(0).notification_message);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FALSE(values[0].status);
    EXPECT_EQ(values[1].status, 0x80320000u);
    EXPECT_TRUE(values[1].server_timestamp);
}

// The clock passes through three stages: keep-alives while requests wait, cycles without a request
// that use up the lifetime, and the message of the end. responses() hands over only what went out
// since its last call, so each check sees its own stage.
TEST(SubscriptionCounters, KeepAlivesFollowTheCountAndTheLifetimeEndsTheSubscription) {
    Engine e;
    const std::uint32_t sub = e.subscribe(250, 3, 9);
    e.publish();
    e.publish();
    // The first cycle answers at once: a keep-alive carrying the next sequence number.
    e.run_to(250);
    auto first = e.responses();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].notification_message.notification_data.empty());
    EXPECT_EQ(first[0].notification_message.sequence_number, 1u);
    // Then one keep-alive every three empty cycles.
    e.run_to(750);
    EXPECT_TRUE(e.responses().empty());
    // The second request has waited since the start. The first keep-alive went out at 250 ms, so
    // three empty cycles, at 500, 750 and 1000, make the next one due.
    e.run_to(1000);
    EXPECT_EQ(e.responses().size(), 1u);
    // No requests now: the keep-alive that falls due is late, and nine cycles end the lifetime.
    e.run_to(1000 + 8 * 250);
    EXPECT_NE(e.engine.find(sub), nullptr);
    // The counter goes up by one in each cycle that finds no request waiting. Eight of nine leave
    // the subscription alive; the ninth, at 3250 ms, removes it.
    EXPECT_EQ(e.engine.find(sub)->lifetime_counter(), 8u);
    e.run_to(1000 + 9 * 250);
    EXPECT_EQ(e.engine.find(sub), nullptr);
    // The next request carries its end: a status change Bad_Timeout.
    e.publish();
    // find() no longer knows the subscription, so the engine has to keep this last message apart
    // from it until the session sends a request.
    const auto last = e.responses();
    ASSERT_EQ(last.size(), 1u);
    ASSERT_EQ(last[0].notification_message.notification_data.size(), 1u);
    auto change = wire::from_extension_as<wire::StatusChangeNotification>(last[0].notification_message.notification_data[0]);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->status, status::Bad_Timeout);
    EXPECT_TRUE(e.engine.subscriptions_of(session).empty());
}

TEST(SubscriptionCounters, ARequestResetsTheLifetimeAndALateKeepAliveGoesOutAtOnce) {
    Engine e;
    const std::uint32_t sub = e.subscribe(250, 2, 6);
    e.run_to(5 * 250);
    EXPECT_EQ(e.engine.find(sub)->lifetime_counter(), 5u);
    e.publish();  // late since the first cycle: answered at once
    EXPECT_EQ(e.engine.find(sub)->lifetime_counter(), 0u);
    EXPECT_EQ(e.responses().size(), 1u);
    // The id sub + 1 belongs to no subscription. The acknowledgement fails on its own: the request
    // is still queued, and the failure travels in the results of the response that answers it.
    e.publish(std::vector<wire::SubscriptionAcknowledgement>{{sub + 1, 1}});
    // The answer at 1250 ms restarted the keep-alive count of 2, so the cycle at 1500 is silent
    // and the one at 1750 answers.
    e.run_to(6 * 250);
    EXPECT_TRUE(e.responses().empty());
    e.run_to(7 * 250);
    const auto responses = e.responses();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].results, std::vector<std::uint32_t>{status::Bad_SubscriptionIdInvalid});
}

TEST(SubscriptionRetransmission, AcknowledgedMessagesGoAndRepublishReturnsTheOthers) {
    Engine e;
    const std::uint32_t sub = e.subscribe(250);
    e.monitor_value(sub, 10, 10);
    e.publish();
    e.run_to(250);
    e.set(5);
    e.publish();
    e.run_to(500);
    auto responses = e.responses();
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[0].notification_message.sequence_number, 1u);
    EXPECT_EQ(responses[1].notification_message.sequence_number, 2u);
    EXPECT_EQ(responses[1].available_sequence_numbers, (std::vector<std::uint32_t>{1, 2}));

    e.set(6);
    // Each acknowledgement gets a result in the order given: 1 is held and is dropped, 9 was never
    // sent. Message 3 goes out in the same response, so the list of kept messages moves from 1, 2
    // to 2, 3.
    e.publish({{sub, 1}, {sub, 9}});
    e.run_to(750);
    responses = e.responses();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].results, (std::vector<std::uint32_t>{status::Good, status::Bad_SequenceNumberUnknown}));
    EXPECT_EQ(responses[0].available_sequence_numbers, (std::vector<std::uint32_t>{2, 3}));

    // The braces fill the request in order: a default header, the subscription, the sequence
    // number. The message returns with its old value 5, although the variable now holds 6.
    auto again = e.engine.republish(session, {{}, sub, 2});
    ASSERT_TRUE(again);
    EXPECT_EQ(number(values_of(again->notification_message).at(0)), 5.0);
    EXPECT_EQ(e.engine.republish(session, {{}, sub, 1}).error().status, status::Bad_MessageNotAvailable);
    EXPECT_EQ(e.engine.republish(other_session, {{}, sub, 2}).error().status, status::Bad_SubscriptionIdInvalid);
}

TEST(SubscriptionRetransmission, AWithheldMessageLeavesAGapThatRepublishFills) {
    Engine e;
    const std::uint32_t sub = e.subscribe(250);
    e.monitor_value(sub, 10, 10);
    int withheld = 0;
    e.engine.set_delivery_hook([&](const wire::PublishResponse& r) {
        if (r.notification_message.sequence_number != 2) return SubscriptionEngine::Delivery::Send;
        ++withheld;
        return SubscriptionEngine::Delivery::Withhold;
    });
    for (int cycle = 1; cycle <= 3; ++cycle) {
        e.set(cycle);
        e.publish();
        e.run_to(cycle * 250);
    }
    const auto responses = e.responses();
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(withheld, 1);
    EXPECT_EQ(responses[0].notification_message.sequence_number, 1u);
    EXPECT_EQ(responses[1].notification_message.sequence_number, 3u);
    // A withheld message counts as sent: it takes its number and stays available, so the client
    // can see the jump from 1 to 3 and ask for what lies between.
    EXPECT_EQ(responses[1].available_sequence_numbers, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(e.engine.find(sub)->republished(), 0u);
    auto gap = e.engine.republish(session, {{}, sub, 2});
    ASSERT_TRUE(gap);
    EXPECT_EQ(e.engine.find(sub)->republished(), 1u);
    EXPECT_EQ(number(values_of(gap->notification_message).at(0)), 2.0);
}

TEST(SubscriptionPublish, RequestsWithoutSubscriptionsOrPastTheLimitAreRefused) {
    SubscriptionLimits limits;
    limits.max_publish_requests = 2;
    Engine e(limits);
    wire::PublishRequest r;
    // publish() returns a message only when it refuses at once; an empty result means the request
    // was taken, and its answer comes through take_outgoing().
    auto refused = e.engine.publish(session, channel, 1, r);
    ASSERT_TRUE(refused);
    EXPECT_EQ(std::get<wire::ServiceFault>(*refused).response_header.service_result, status::Bad_NoSubscription);
    const std::uint32_t sub = e.subscribe(250, 10, 30);
    e.run_to(250);  // the first keep-alive is now late and takes the first request
    // Request 2 is answered at once by the late keep-alive. Requests 3 and 4 fill the limit of
    // two, and 5 pushes out 3, the oldest, instead of being refused itself.
    for (std::uint32_t i = 2; i <= 5; ++i) EXPECT_FALSE(e.engine.publish(session, channel, i, r));
    bool close = false;
    auto out = e.engine.take_outgoing(channel, close);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<wire::PublishResponse>(out[0].message));
    EXPECT_EQ(std::get<wire::ServiceFault>(out[1].message).response_header.service_result,
              status::Bad_TooManyPublishRequests);
    EXPECT_EQ(out[1].request_id, 3u);  // the oldest waiting one
    // Deleting the last subscription sends the waiting ones away.
    e.engine.delete_subscriptions(session, {{}, {sub}});
    out = e.engine.take_outgoing(channel, close);
    ASSERT_EQ(out.size(), 2u);
    for (const auto& o : out)
        EXPECT_EQ(std::get<wire::ServiceFault>(o.message).response_header.service_result, status::Bad_NoSubscription);
}


// The last two of the six select clauses cannot be resolved: one names an unknown field, the other
// starts at a node that is no event type. The tests read event fields by these positions, so the
// order matters.
wire::EventFilter alarm_filter() {
    wire::EventFilter filter;
    filter.select_clauses = {field(2041, {"EventId"}), field(2041, {"Message"}), field(2782, {}, attribute::NodeId),
                             field(2915, {"ActiveState", "Id"}), field(2041, {"NoSuchField"}),
                             field(85, {"Message"})};
    using Op = wire::FilterOperator;
    // Element 0 is the root, and element(1) and element(2) point at the entries after it by index.
    // An event passes if its type is 2915 or 2787, or a subtype of either.
    filter.where_clause.elements = {
        {Op::Or, {element(1), element(2)}},
        {Op::OfType, {literal(Variant(ns0(2915)))}},
        {Op::OfType, {literal(Variant(ns0(2787)))}},
    };
    return filter;
}


// The fields are keyed by browse path, joined with slashes, so "ActiveState/Id" answers a clause
// with the path ActiveState, Id. condition_id is kept apart from them: it answers the clause with
// an empty path and the NodeId attribute. Type 9482 is a subtype of 2915, so the event passes
// filters that ask for alarms.
Event alarm_event(const NodeId& condition, bool active, const char* message) {
    Event event;
    event.event_type = ns0(9482);  // ExclusiveLevelAlarmType
    event.source_node = tank;
    event.condition_id = condition;
    event.fields["EventId"] = Value(Variant(opc_core::NullableByteString(opc_core::ByteString{1, 2, 3})));
    event.fields["Message"] = Value(Variant(opc_core::LocalizedText{std::nullopt, std::string(message)}));
    event.fields["ActiveState/Id"] = Value(Variant(active));
    return event;
}


TEST(EventFilters, SelectClausesAreCheckedOneByOneAndTheWhereClauseSelectsByType) {
    Engine e;
    const std::uint32_t sub = e.subscribe(250);
    const auto created = e.monitor(sub, event_item(ns0(id::Server), alarm_filter()));
    ASSERT_EQ(created.status_code, status::Good);
    auto result = wire::from_extension_as<wire::EventFilterResult>(created.filter_result);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->select_clause_results,
              (std::vector<std::uint32_t>{status::Good, status::Good, status::Good, status::Good,
                                          status::Bad_BrowseNameInvalid, status::Bad_TypeDefinitionInvalid}));

    const NodeId condition{1, "Plant.Tank.LevelHigh"};
    e.engine.notify_event(tank, alarm_event(condition, true, "high"));
    Event refresh;
    refresh.event_type = ns0(2787);
    refresh.fields["Message"] = Value(Variant(opc_core::LocalizedText{std::nullopt, std::string("start")}));
    e.engine.notify_event(ns0(id::Server), refresh);
    Event other;  // passes neither OfType
    other.event_type = ns0(id::BaseEventType);
    e.engine.notify_event(tank, other);

    e.publish();
    e.run_to(250);
    const auto events = events_of(e.responses());
    ASSERT_EQ(events.size(), 2u);
    // A refused clause does not refuse the item; it keeps its place in each event, filled with
    // null, so the fields stay in step with the clauses.
    ASSERT_EQ(events[0].size(), 6u);
    EXPECT_EQ(events[0][2], Value(Variant(condition)));
    EXPECT_EQ(events[0][3], Value(Variant(true)));
    EXPECT_TRUE(events[0][4].is_null());
    EXPECT_TRUE(events[0][5].is_null());
    // The refresh event is no condition: no ConditionId, no ActiveState.
    EXPECT_EQ(events[1][1], Value(Variant(opc_core::LocalizedText{std::nullopt, std::string("start")})));
    EXPECT_TRUE(events[1][2].is_null());
    EXPECT_TRUE(events[1][3].is_null());
}

// The node a browse path leads to from a type, through forward references of `reference`.
const Node* declaration(const AddressSpace& space, std::uint32_t type, std::vector<const char*> path,
                        std::uint32_t& reference) {
    const Node* at = space.find(ns0(type));
    for (const char* name : path) {
        const Node* next = space.child(at->id, name);
        if (!next) return nullptr;
        // The out parameter is overwritten at each step, so at the end it holds the reference type
        // of the last step alone: for EnabledState, Id that is has_property, although EnabledState
        // itself hangs on has_component. std::get needs a numeric identifier and throws for any
        // other kind.
        for (const auto& r : at->references)
            if (r.forward && r.target == next->id) reference = std::get<std::uint32_t>(r.type.identifier);
        at = next;
    }
    return at;
}

// Takes the first forward reference of exactly this type; subtypes do not count. Without one the
// result is a null NodeId, which equals none of the expected rules.
NodeId target_of(const Node& node, std::uint32_t reference) {
    for (const auto& r : node.references)
        if (r.forward && r.type == ns0(reference)) return r.target;
    return {};
}

TEST(EventTypes, TheirFieldsAreNodesWithTypesAndModellingRules) {
    Engine e;
    constexpr std::uint32_t has_property = 46, has_component = 47, property = 68, two_state = 8995,
                            condition_variable = 9002, mandatory = 78, optional = 80;
    struct Case {
        std::uint32_t type;
        std::vector<const char*> path;
        std::uint32_t id, reference, type_definition, data_type, rule;
    };
    const std::vector<Case> cases{
        {2041, {"EventId"}, 2042, has_property, property, 15, mandatory},
        {2041, {"EventType"}, 2043, has_property, property, 17, mandatory},
        {2041, {"SourceNode"}, 2044, has_property, property, 17, mandatory},
        {2041, {"SourceName"}, 2045, has_property, property, 12, mandatory},
        {2041, {"Time"}, 2046, has_property, property, 294, mandatory},
        {2041, {"ReceiveTime"}, 2047, has_property, property, 294, mandatory},
        {2041, {"LocalTime"}, 3190, has_property, property, 8912, optional},
        {2041, {"Message"}, 2050, has_property, property, 21, mandatory},
        {2041, {"Severity"}, 2051, has_property, property, 5, mandatory},
        {2782, {"Retain"}, 3874, has_property, property, 1, mandatory},
        {2782, {"EnabledState"}, 9011, has_component, two_state, 21, mandatory},
        {2782, {"EnabledState", "Id"}, 9012, has_property, property, 1, mandatory},
        {2782, {"Quality", "SourceTimestamp"}, 9021, has_property, property, 294, mandatory},
        {2782, {"Comment"}, 9024, has_component, condition_variable, 21, mandatory},
        {2782, {"ClientUserId"}, 9026, has_property, property, 12, mandatory},
        {2881, {"AckedState", "Id"}, 9094, has_property, property, 1, mandatory},
        {2881, {"ConfirmedState"}, 9102, has_component, two_state, 21, optional},
        {2915, {"ActiveState", "Id"}, 9161, has_property, property, 1, mandatory},
        {2915, {"ActiveState", "TransitionTime"}, 9165, has_property, property, 294, optional},
        {2955, {"HighLimit"}, 11125, has_property, property, 11, optional},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.type) + " " + field_path(field(c.type, c.path).browse_path);
        // Set to 0 for each case, so a reference left from the case before cannot pass for this
        // one's.
        std::uint32_t reference = 0;
        const Node* node = declaration(e.space, c.type, c.path, reference);
        ASSERT_TRUE(node) << what;
        EXPECT_EQ(node->id, ns0(c.id)) << what;
        EXPECT_EQ(node->node_class, wire::NodeClass::Variable) << what;
        EXPECT_EQ(reference, c.reference) << what;
        EXPECT_EQ(node->data_type, ns0(c.data_type)) << what;
        EXPECT_EQ(e.space.type_definition(*node), ns0(c.type_definition)) << what;
        // Reference type 37 leads from a field to its modelling rule, here 78 or 80.
        EXPECT_EQ(target_of(*node, 37), ns0(c.rule)) << what;
    }
    EXPECT_EQ(e.space.type_definition(*e.space.find(ns0(mandatory))), ns0(77));
    EXPECT_TRUE(e.space.is_subtype(ns0(two_state), ns0(id::BaseDataVariableType)));

    // Every variable a client finds under the event types is a field their filters can select.
    for (const std::uint32_t type : {2041u, 2782u, 2881u, 2915u, 2955u}) {
        std::vector<std::pair<NodeId, std::vector<opc_core::QualifiedName>>> open{{ns0(type), {}}};
        while (!open.empty()) {
            // The entry is moved out first because pop_back destroys it, and the emplace_back
            // below may move the vector's storage.
            auto [at, path] = std::move(open.back());
            open.pop_back();
            for (const auto& r : e.space.find(at)->references) {
                const Node* child = e.space.find(r.target);
                // Types reach their subtypes by hierarchical references too, but those are no
                // Variables and are skipped; so the outer loop names each type. Nothing marks
                // visited nodes: the walk ends only because the variables below a type form no
                // cycle.
                if (!r.forward || child->node_class != wire::NodeClass::Variable ||
                    !e.space.is_subtype(r.type, ns0(id::HierarchicalReferences)))
                    continue;
                auto below = path;
                below.push_back(child->browse_name);
                EXPECT_TRUE(e.engine.catalog().declares(e.space, ns0(type), field_path(below)))
                    << type << " " << field_path(below);
                open.emplace_back(child->id, std::move(below));
            }
        }
    }
}

TEST(EventFilters, AClauseNamingBaseEventTypeSelectsAFieldOfASubtype) {
    Engine e;
    const std::uint32_t sub = e.subscribe(250);
    wire::EventFilter filter;
    // A clause on BaseEventType may name a field that only a subtype declares, here ActiveState/Id
    // of 2915, since an event of that subtype carries it. The name must still exist in some event
    // type, so NoSuchField fails. Type 2782 is not given this freedom, although 2915 lies below it
    // as well.
    filter.select_clauses = {field(2041, {"ActiveState", "Id"}), field(2041, {"NoSuchField"}),
                             field(2782, {"ActiveState", "Id"})};
    const auto created = e.monitor(sub, event_item(ns0(id::Server), filter));
    ASSERT_EQ(created.status_code, status::Good);
    auto result = wire::from_extension_as<wire::EventFilterResult>(created.filter_result);
    ASSERT_TRUE(result);
    // A type that names a field its subtype declares still does not hold it.
    EXPECT_EQ(result->select_clause_results, (std::vector<std::uint32_t>{status::Good, status::Bad_BrowseNameInvalid,
                                                                         status::Bad_BrowseNameInvalid}));
    e.engine.notify_event(tank, alarm_event(NodeId{1, "Plant.Tank.LevelHigh"}, true, "high"));
    e.publish();
    e.run_to(250);
    const auto events = events_of(e.responses());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][0], Value(Variant(true)));
}

TEST(EventFilters, BadWhereClausesRefuseTheItemWithTheirElementResults) {
    using Op = wire::FilterOperator;
    struct Case {
        const char* name;
        std::vector<wire::ContentFilterElement> where;
        std::uint32_t element_status;
    };
    // The third case is wrong twice, as there is no element 1 either; the expected code shows that
    // the operand count is reported first. In the fourth, following the operand would lead back to
    // the same element without end, so it is refused when the item is created.
    for (const Case& c : std::vector<Case>{
             {"OfType of a node that is no event type", {{Op::OfType, {literal(Variant(ns0(85)))}}},
              status::Bad_FilterOperandInvalid},
             {"an operator the server does not evaluate", {{Op::Like, {literal(Variant(1.0)), literal(Variant(1.0))}}},
              status::Bad_FilterOperatorUnsupported},
             {"Or with one operand", {{Op::Or, {element(1)}}}, status::Bad_FilterOperandCountMismatch},
             {"an element pointing back at itself", {{Op::Not, {element(0)}}}, status::Bad_FilterOperandInvalid}}) {
        Engine e;
        const std::uint32_t sub = e.subscribe(250);
        wire::EventFilter filter;
        filter.select_clauses = {field(2041, {"EventId"})};
        filter.where_clause.elements = c.where;
        const auto created = e.monitor(sub, event_item(ns0(id::Server), filter));
        EXPECT_EQ(created.status_code, status::Bad_MonitoredItemFilterInvalid) << c.name;
        auto result = wire::from_extension_as<wire::EventFilterResult>(created.filter_result);
        ASSERT_TRUE(result) << c.name;
        ASSERT_EQ(result->where_clause_result.element_results.size(), 1u) << c.name;
        EXPECT_EQ(result->where_clause_result.element_results[0].status_code, c.element_status) << c.name;
    }
}

TEST(EventPropagation, AnEventReachesItsNotifiersUpToTheServerObject) {
    Engine e;
    const std::uint32_t sub = e.subscribe(250);
    wire::EventFilter filter;
    filter.select_clauses = {field(2041, {"Message"})};
    ASSERT_EQ(e.monitor(sub, event_item(ns0(id::Server), filter, 1)).status_code, status::Good);
    ASSERT_EQ(e.monitor(sub, event_item(plant, filter, 2)).status_code, status::Good);
    // The tank raises events but cannot be monitored for them, so its item is refused; its events
    // still travel up to Plant and the Server.
    EXPECT_EQ(e.monitor(sub, event_item(tank, filter, 3)).status_code, status::Bad_AttributeIdInvalid);
    e.engine.notify_event(tank, alarm_event({}, true, "from the tank"));   // Server and Plant
    e.engine.notify_event(pump, alarm_event({}, true, "from the pump"));  // the Server alone
    e.publish();
    e.run_to(250);
    const auto responses = e.responses();
    ASSERT_EQ(responses.size(), 1u);
    auto list = wire::from_extension_as<wire::EventNotificationList>(responses[0].notification_message.notification_data.at(0));
    ASSERT_TRUE(list);
    std::vector<std::pair<std::uint32_t, std::string>> got;
    for (const auto& ev : list->events)
        got.emplace_back(ev.client_handle, *std::get<opc_core::LocalizedText>(*ev.event_fields[0].scalar()).text);
    // Two events make three entries: the tank's is queued on both items, the pump's on the
    // Server's alone. The list goes item by item and not in the order of raising, so both events
    // of handle 1 come before the one of handle 2.
    EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, std::string>>{
                       {1, "from the tank"}, {1, "from the pump"}, {2, "from the tank"}}));
}

TEST(ConditionRefresh, QueuesTheEventsOnEveryEventItemOfTheCallersSubscription) {
    Engine e;
    const std::vector<Event> events{alarm_event({1, "c"}, true, "one"), alarm_event({1, "d"}, false, "two")};
    // No subscription exists yet, so the session itself is refused, before the id 1 is judged.
    EXPECT_EQ(e.engine.condition_refresh(session, 1, events), status::Bad_SessionIdInvalid);
    const std::uint32_t data_only = e.subscribe(250);
    e.monitor_value(data_only, 10, 1);
    const std::uint32_t theirs = e.subscribe(250, 10, 30, other_session);
    EXPECT_EQ(e.engine.condition_refresh(session, theirs, events), status::Bad_SubscriptionIdInvalid);
    EXPECT_EQ(e.engine.condition_refresh(session, data_only, events), status::Bad_NothingToDo);

    const std::uint32_t sub = e.subscribe(250);
    wire::EventFilter filter;
    filter.select_clauses = {field(2041, {"Message"})};
    e.monitor(sub, event_item(ns0(id::Server), filter, 1));
    e.monitor(sub, event_item(plant, filter, 2));
    EXPECT_EQ(e.engine.condition_refresh(session, sub, events), status::Good);
    EXPECT_EQ(e.engine.event_items(sub).size(), 2u);
    std::size_t queued = 0;
    // Nothing has been published, so the events still sit in the queues: two events on each of two
    // items make 4.
    for (auto& [id, item] : e.engine.find(sub)->items()) queued += item.pending();
    EXPECT_EQ(queued, 4u);
}

// If the where clause held for the markers too, a client that asks for alarms would never learn
// where the refresh begins and ends. So they bypass it, while the conditions between them do not.
TEST(ConditionRefresh, TheStartAndEndPassAWhereClauseThatAsksForAlarmsOnly) {
    Engine e;
    const std::uint32_t sub = e.subscribe(250);
    wire::EventFilter filter;
    filter.select_clauses = {field(2041, {"Message"}), field(2782, {}, attribute::NodeId)};
    filter.where_clause.elements = {{wire::FilterOperator::OfType, {literal(Variant(ns0(2915)))}}};  // AlarmConditionType
    ASSERT_EQ(e.monitor(sub, event_item(ns0(id::Server), filter)).status_code, status::Good);
    // Types 2787 and 2788 mark the start and the end. These events get no condition_id, so their
    // second field arrives as null.
    const auto marker = [](std::uint32_t type, const char* message) {
        Event event;
        event.event_type = ns0(type);
        event.source_node = ns0(id::Server);
        event.fields["Message"] = Value(Variant(opc_core::LocalizedText{std::nullopt, std::string(message)}));
        return event;
    };
    Event not_an_alarm = alarm_event(NodeId{1, "Plant.Tank.Dialog"}, true, "a condition of another type");
    // ConditionType lies above 2915, not below it, so OfType turns this event down although it has
    // the same fields as the alarm.
    not_an_alarm.event_type = ns0(id::ConditionType);
    const std::vector<Event> events{marker(2787, "start"), alarm_event(NodeId{1, "Plant.Tank.LevelHigh"}, true, "high"),
                                    not_an_alarm, marker(2788, "end")};
    EXPECT_EQ(e.engine.condition_refresh(session, sub, events), status::Good);

    e.publish();
    e.run_to(250);
    // Each event as its Message and its ConditionId's string ("" when it is no condition's).
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& fields : events_of(e.responses())) {
        ASSERT_EQ(fields.size(), 2u) << "the select clauses still apply";
        // A null field has no scalar to read, so the markers are caught first. Reading the
        // identifier as a string relies on the conditions here having string ids; std::get would
        // throw for a numeric one.
        got.emplace_back(*std::get<opc_core::LocalizedText>(*fields[0].scalar()).text,
                         fields[1].is_null() ? "" : std::get<std::string>(std::get<NodeId>(*fields[1].scalar()).identifier));
    }
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"start", ""}, {"high", "Plant.Tank.LevelHigh"}, {"end", ""}}))
        << "the condition of another type stays out";
}

}  // namespace
