// The subscription engine's data-change filters (triggers, absolute and percent deadbands and
// the filters it refuses), monitoring modes, triggering links, the overflow event of a full event
// queue and the transfer of subscriptions between sessions, with a clock the tests move.
#include "subscription_fixture.hpp"

#include <cmath>
#include <limits>
#include <map>
#include <sstream>

namespace {

using namespace ua_test;

const NodeId other_variable{1, "Tank.Other"};
const NodeId ranged{1, "Tank.Ranged"};  // a variable with an EURange of 0..200
const NodeId text_variable{1, "Tank.Text"};

// The engine with three more variables: one beside the level, one with an EURange, one String.
struct Monitoring : Engine {
    Monitoring() : Monitoring(SubscriptionLimits{}) {}
    explicit Monitoring(SubscriptionLimits limits) : Engine(limits) {
        add_variable(other_variable, Variant(0.0), ns0(11));
        add_variable(ranged, Variant(0.0), ns0(11));
        add_variable(text_variable, Variant(opc_core::NullableString("idle")), ns0(12));
        // Tank.Ranged gets its bounds from a Property node of its own, tied to it by HasProperty
        // and holding 0 and 200 as an encoded Range. The percent deadbands take their width from
        // it: 5 percent of 200 is a band of 10.
        Node range;
        range.id = NodeId{1, "Tank.Ranged.EURange"};
        range.node_class = wire::NodeClass::Variable;
        range.browse_name = {0, std::string("EURange")};
        range.value.value = Value(Variant(opc_core::Box<opc_core::ExtensionObject>(extension(wire::Range{0, 200}))));
        // Inserted as a copy, since the reference added next still reads `range.id`.
        space.insert(range);
        space.add_reference(ranged, ns0(id::HasProperty), range.id);
    }
    // The browse name is the string inside the node id, so the id must have a string identifier;
    // std::get throws for a numeric one.
    void add_variable(const NodeId& id, Variant value, NodeId type) {
        Node v;
        v.id = id;
        v.node_class = wire::NodeClass::Variable;
        v.browse_name = {1, std::get<std::string>(id.identifier)};
        v.value.value = Value(std::move(value));
        v.data_type = std::move(type);
        space.insert(std::move(v));
    }
    // Writes straight into the address space, so the engine sees the value when a later tick
    // samples it. The node must already exist. A zero for the status or the source time clears
    // that field, so a step that names neither also wipes what the step before it had set. The
    // stored value becomes a double whatever it was.
    void set_node(const NodeId& id, double value, std::uint32_t status_code = 0, std::int64_t source = 0) {
        Node* node = space.find(id);
        node->value.value = Value(Variant(value));
        node->value.status = status_code ? std::optional<std::uint32_t>(status_code) : std::nullopt;
        node->value.source_timestamp = source ? std::optional<std::int64_t>(source) : std::nullopt;
    }
    // Asks for a 10 ms sampling interval, which is why the tests move the clock by 10 between
    // changes, and for a queue of 100, far more than a test fills, so no value is lost to
    // overflow.
    wire::MonitoredItemCreateRequest data_item(const NodeId& node, std::uint32_t handle,
                                               wire::MonitoringMode mode = wire::MonitoringMode::Reporting,
                                               opc_core::ExtensionObject filter = {}) {
        wire::MonitoredItemCreateRequest item;
        item.item_to_monitor.node_id = node;
        item.item_to_monitor.attribute_id = attribute::Value;
        item.monitoring_mode = mode;
        item.requested_parameters = {handle, 10, std::move(filter), 100, true};
        return item;
    }
    // The values each client handle received in one Publish answer, taken once `until_ms` passed.
    std::map<std::uint32_t, std::vector<double>> published(std::int64_t until_ms) {
        // The Publish request goes out before the clock moves, so it is already waiting when the
        // publishing interval ends. `until_ms` is a point on the test clock, not a duration:
        // successive calls pass 250, 500, 750.
        publish();
        run_to(until_ms);
        // A handle without values gets no entry. Tests rely on this in two ways: empty() and
        // contains() show that nothing was reported, while `[1]` on a missing handle yields an
        // empty vector that fails the comparison instead of crashing.
        std::map<std::uint32_t, std::vector<double>> out;
        for (const auto& r : responses())
            for (const auto& data : r.notification_message.notification_data)
                if (auto changes = wire::from_extension_as<wire::DataChangeNotification>(data))
                    for (const auto& item : changes->monitored_items) out[item.client_handle].push_back(number(item.value));
        return out;
    }
};

opc_core::ExtensionObject data_filter(wire::DataChangeTrigger trigger, std::uint32_t deadband_type = 0,
                                      double deadband = 0) {
    return extension(wire::DataChangeFilter{trigger, deadband_type, deadband});
}

// Lists are compared as text because NaN never equals NaN, so comparing the vectors would fail on
// a correct result. std::to_string keeps six decimals, so values must differ by more than that to
// be told apart.
std::string shown(const std::vector<double>& values) {
    std::ostringstream out;
    for (double v : values) out << (std::isnan(v) ? std::string("NaN") : std::to_string(v)) << " ";
    return out.str();
}

using Trigger = wire::DataChangeTrigger;
// The deadband type codes as the filter carries them; data_filter's default of 0 stands for no
// deadband.
constexpr std::uint32_t absolute = 1, percent = 2;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A fresh engine per case keeps the last reported value of one case from influencing the next. The
// longest case has six steps, 60 ms of clock time, so its samples all collect in the queue and
// arrive in the single Publish answer at 250 ms.
TEST(DataChangeFilters, TheTriggerAndTheDeadbandDecideWhichSamplesReport) {
    struct Step {
        double value;
        std::uint32_t status = 0;
        std::int64_t source = 0;
    };
    struct Case {
        const char* name;
        NodeId node;
        opc_core::ExtensionObject filter;
        std::vector<Step> steps;  // one every 10 ms after the initial 0
        // Starts with 0 in each case: the first sample is reported whatever the filter says, and
        // it is what the first step is compared with.
        std::vector<double> reported;
    };
    const std::uint32_t uncertain = 0x40000000;
    // The absolute 1.0 case shows what a sample is measured against. From 0, the values 0.5 and
    // 1.0 stay inside, as a difference equal to the band does not report; 1.2 does. From 1.2, 1.9
    // is 0.7 away and 2.3 is 1.1 away, so 2.3 reports, and 1.4 is again only 0.9 off. Measured
    // against the previous sample nothing would report, since the largest single step is 0.9. The
    // percent case works alike with 10: 20 is 9.5 from 10.5, 21 is 10.5 from it.
    const std::vector<Case> cases{
        {"no filter: every change", variable, {}, {{0.5}, {0.5}, {1.2}}, {0, 0.5, 1.2}},
        {"a value that stays NaN reports once", variable, {}, {{nan}, {nan}, {nan}, {1}}, {0, nan, 1}},
        {"absolute 1.0: beyond the last reported value", variable, data_filter(Trigger::StatusValue, absolute, 1.0),
         {{0.5}, {1.0}, {1.2}, {1.9}, {2.3}, {1.4}}, {0, 1.2, 2.3}},
        {"absolute: a status change reports inside the band", variable,
         data_filter(Trigger::StatusValue, absolute, 1.0), {{0.1}, {0.2, uncertain}}, {0, 0.2}},
        {"absolute: into NaN and out of it", variable, data_filter(Trigger::StatusValue, absolute, 1.0),
         {{nan}, {nan}, {0.1}}, {0, nan, 0.1}},
        {"percent 5 of 0..200 is a band of 10", ranged, data_filter(Trigger::StatusValue, percent, 5),
         {{9}, {10}, {10.5}, {20}, {21}}, {0, 10.5, 21}},
        {"status trigger: values alone do not report", variable, data_filter(Trigger::Status),
         {{1}, {2}, {2, uncertain}, {3, uncertain}}, {0, 2}},
        {"status and value: a new source time alone is no change", variable, data_filter(Trigger::StatusValue),
         {{0, 0, 100}, {0, 0, 200}, {1, 0, 200}}, {0, 1}},
        {"status, value and time: a new source time reports", variable, data_filter(Trigger::StatusValueTimestamp),
         {{0, 0, 100}, {0, 0, 100}, {0, 0, 200}}, {0, 0, 0}},
        {"a deadband makes the timestamp trigger act as status and value", variable,
         data_filter(Trigger::StatusValueTimestamp, absolute, 0.5), {{0, 0, 100}, {0.4, 0, 200}, {0.6, 0, 300}},
         {0, 0.6}},
    };
    for (const Case& c : cases) {
        Monitoring e;
        const std::uint32_t sub = e.subscribe(250);
        ASSERT_EQ(e.monitor(sub, e.data_item(c.node, 1, wire::MonitoringMode::Reporting, c.filter)).status_code,
                  status::Good)
            << c.name;
        for (const Step& step : c.steps) {
            // Clock, value, tick, in this order: the move makes the next sample due, and the tick
            // then reads the value just set. Setting the value after the tick would shift the
            // samples by one step and lose the last.
            e.now_ms += 10;
            e.set_node(c.node, step.value, step.status, step.source);
            e.engine.tick();
        }
        EXPECT_EQ(shown(e.published(250)[1]), shown(c.reported)) << c.name;
    }
}

// Refusals fall into groups: a deadband whose type, size or missing EURange makes it unusable, a
// trigger outside the enum, a filter that does not fit the attribute or data type, and a filter
// kind the engine does not offer. Each has its own status code, so a client can tell them apart.
TEST(DataChangeFilters, FiltersThatCannotApplyAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        NodeId node;
        std::uint32_t attribute_id;
        opc_core::ExtensionObject filter;
        std::uint32_t status;
    };
    opc_core::ExtensionObject aggregate{NodeId{0, 730u}, opc_core::ExtensionObject::Binary{opc_core::ByteString{}}};
    // Cases are built so that one thing is wrong at a time. 101 percent is tried on the node that
    // has an EURange, so the number is the reason; the band on the String is a plain absolute 1,
    // so the data type is the reason.
    const std::vector<Case> cases{
        {"absolute on a Double", variable, attribute::Value, data_filter(Trigger::StatusValue, absolute, 2), status::Good},
        {"percent with an EURange", ranged, attribute::Value, data_filter(Trigger::StatusValue, percent, 10),
         status::Good},
        {"percent without an EURange", variable, attribute::Value, data_filter(Trigger::StatusValue, percent, 10),
         status::Bad_DeadbandFilterInvalid},
        {"percent above 100", ranged, attribute::Value, data_filter(Trigger::StatusValue, percent, 101),
         status::Bad_DeadbandFilterInvalid},
        {"a negative band", variable, attribute::Value, data_filter(Trigger::StatusValue, absolute, -1),
         status::Bad_DeadbandFilterInvalid},
        {"an unknown deadband type", variable, attribute::Value, data_filter(Trigger::StatusValue, 3, 1),
         status::Bad_DeadbandFilterInvalid},
        {"an unknown trigger", variable, attribute::Value, data_filter(static_cast<Trigger>(7)),
         status::Bad_MonitoredItemFilterInvalid},
        {"a band on a String", text_variable, attribute::Value, data_filter(Trigger::StatusValue, absolute, 1),
         status::Bad_FilterNotAllowed},
        {"a data filter on the DisplayName", variable, attribute::DisplayName, data_filter(Trigger::StatusValue),
         status::Bad_FilterNotAllowed},
        {"an event filter on a data item", variable, attribute::Value, extension(wire::EventFilter{}),
         status::Bad_FilterNotAllowed},
        {"an aggregate filter", variable, attribute::Value, aggregate, status::Bad_MonitoredItemFilterUnsupported},
    };
    // One engine serves all cases, because a refusal is decided when the item is created and no
    // case publishes. The items accepted on the way simply stay in the subscription.
    Monitoring e;
    const std::uint32_t sub = e.subscribe(250);
    for (const Case& c : cases) {
        auto item = e.data_item(c.node, 1, wire::MonitoringMode::Reporting, c.filter);
        // Replaces the Value attribute that data_item set; the DisplayName case needs this.
        item.item_to_monitor.attribute_id = c.attribute_id;
        EXPECT_EQ(e.monitor(sub, item).status_code, c.status) << c.name;
    }
    // A modification is checked the same way and leaves the item as it was when refused.
    const auto created = e.monitor(sub, e.data_item(variable, 2));
    wire::ModifyMonitoredItemsRequest modify;
    modify.subscription_id = sub;
    // A percent band on `variable`, which has no EURange, so the modification meets the same
    // refusal as the creation above.
    modify.items_to_modify = {{created.monitored_item_id, {2, 10, data_filter(Trigger::StatusValue, percent, 1), 1, true}}};
    auto modified = e.engine.modify_monitored_items(session, modify);
    // The service call itself succeeds; the refusal sits in the result of the single item. A test
    // of `modified` alone would miss it.
    ASSERT_TRUE(modified);
    EXPECT_EQ(modified->results.at(0).status_code, status::Bad_DeadbandFilterInvalid);
}

wire::SetMonitoringModeRequest mode_request(std::uint32_t sub, wire::MonitoringMode mode,
                                            std::vector<std::uint32_t> items) {
    wire::SetMonitoringModeRequest r;
    r.subscription_id = sub;
    r.monitoring_mode = mode;
    r.monitored_item_ids = std::move(items);
    return r;
}

// The item goes from Reporting through Sampling and Disabled and back, with one publishing cycle
// after each change of mode. Values run upwards without repeats, so the numbers in an answer show
// exactly which samples survived in the queue and which were dropped or never taken.
TEST(MonitoringModes, SamplingQueuesWithoutReportingAndDisabledForgetsEverything) {
    using Mode = wire::MonitoringMode;
    Monitoring e;
    const std::uint32_t sub = e.subscribe(250);
    const std::uint32_t item = e.monitor(sub, e.data_item(variable, 1)).monitored_item_id;
    // Folds both kinds of outcome into one list: the per-item results when the service succeeds,
    // or a single entry with the error when the whole call fails. An empty list therefore means
    // success with no items.
    auto set = [&](Mode mode, std::vector<std::uint32_t> items) {
        auto response = e.engine.set_monitoring_mode(session, mode_request(sub, mode, std::move(items)));
        return response ? response->results : std::vector<std::uint32_t>{response.error().status};
    };
    // Both ends are included, and each value gets its own 10 ms and its own tick, so change(1, 3)
    // leaves three samples in an item that is sampling.
    auto change = [&](double from, double to) {
        for (double v = from; v <= to; ++v) {
            e.now_ms += 10;
            e.set(v);
            e.engine.tick();
        }
    };
    // Takes the initial 0 out of the queue first; otherwise it would still be there and come out
    // ahead of 1, 2, 3 below.
    EXPECT_EQ(e.published(250)[1], (std::vector<double>{0}));

    // Results are per item: the unknown id 99 gets its own status and does not stop the valid item
    // from changing mode.
    EXPECT_EQ(set(Mode::Sampling, {item, 99}), (std::vector<std::uint32_t>{status::Good, status::Bad_MonitoredItemIdInvalid}));
    change(1, 3);
    EXPECT_TRUE(e.published(500).empty()) << "sampled, not reported";
    EXPECT_EQ(set(Mode::Reporting, {item}), (std::vector<std::uint32_t>{status::Good}));
    EXPECT_EQ(e.published(750)[1], (std::vector<double>{1, 2, 3})) << "what Sampling queued now reports";

    // 4 and 5 are sampled while Reporting but no publishing cycle passes before Disabled, so they
    // are still queued and are dropped with the queue. 6 and 7 come while nothing samples; 7 is
    // later reported only because it is the value at the moment Reporting returns.
    change(4, 5);
    EXPECT_EQ(set(Mode::Disabled, {item}), (std::vector<std::uint32_t>{status::Good}));
    change(6, 7);
    EXPECT_TRUE(e.published(1000).empty()) << "the queue went with Disabled and nothing was sampled";
    EXPECT_EQ(set(Mode::Reporting, {item}), (std::vector<std::uint32_t>{status::Good}));
    EXPECT_EQ(e.published(1250)[1], (std::vector<double>{7})) << "leaving Disabled reports the current value";

    EXPECT_EQ(set(static_cast<Mode>(3), {item}), (std::vector<std::uint32_t>{status::Bad_MonitoringModeInvalid}));
    EXPECT_EQ(set(Mode::Sampling, {}), (std::vector<std::uint32_t>{}));
    // For a session that does not own it, the subscription looks like one that does not exist: the
    // whole call fails, with the status an unknown subscription id gets.
    auto foreign = e.engine.set_monitoring_mode(other_session, mode_request(sub, Mode::Sampling, {item}));
    ASSERT_FALSE(foreign);
    EXPECT_EQ(foreign.error().status, status::Bad_SubscriptionIdInvalid);
}

TEST(Triggering, ASamplingItemReportsWhatItQueuedWhenItsTriggerReports) {
    using Mode = wire::MonitoringMode;
    SubscriptionLimits limits;
    // With room for one link, the request below can show the limit and an unknown id side by side.
    limits.max_triggering_links = 1;
    Monitoring e(limits);
    const std::uint32_t sub = e.subscribe(250);
    const std::uint32_t trigger = e.monitor(sub, e.data_item(variable, 1)).monitored_item_id;
    const std::uint32_t linked = e.monitor(sub, e.data_item(other_variable, 2, Mode::Sampling)).monitored_item_id;
    const std::uint32_t third = e.monitor(sub, e.data_item(ranged, 3, Mode::Sampling)).monitored_item_id;
    // The order is add, remove, then the triggering item, which comes last here although the
    // request names it before the lists.
    auto links = [&](std::vector<std::uint32_t> add, std::vector<std::uint32_t> remove, std::uint32_t from) {
        wire::SetTriggeringRequest r;
        r.subscription_id = sub;
        r.triggering_item_id = from;
        r.links_to_add = std::move(add);
        r.links_to_remove = std::move(remove);
        return e.engine.set_triggering(session, r);
    };
    // `linked` takes the only place and `third` finds none left. 99 is then refused as unknown,
    // not as one too many, although the limit is already reached: the id is checked before the
    // limit.
    auto added = links({linked, third, 99}, {}, trigger);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->add_results, (std::vector<std::uint32_t>{status::Good, status::Bad_TooManyMonitoredItems,
                                                              status::Bad_MonitoredItemIdInvalid}));
    // The trigger's initial 0 goes out here, yet the linked item's own 0 stays queued, as the {0,
    // 5} further down shows.
    EXPECT_EQ(e.published(250)[1], (std::vector<double>{0})) << "the linked item waits for its trigger";

    // The linked item changes alone first. The 5 is sampled and joins the 0 in its queue, and the
    // empty answer at 500 shows that a change of the linked item does not release anything by
    // itself.
    e.now_ms += 10;
    e.set_node(other_variable, 5);
    e.engine.tick();
    EXPECT_TRUE(e.published(500).empty()) << "no trigger yet";
    e.now_ms += 10;
    e.set_node(variable, 1);
    e.engine.tick();
    auto out = e.published(750);
    EXPECT_EQ(out[1], (std::vector<double>{1}));
    EXPECT_EQ(out[2], (std::vector<double>{0, 5})) << "released with the trigger's report";

    // The same id twice in one request: the first removal succeeds and the second finds no link
    // any more. The status is the one for an unknown item, although the item still exists.
    auto removed = links({}, {linked, linked}, trigger);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->remove_results, (std::vector<std::uint32_t>{status::Good, status::Bad_MonitoredItemIdInvalid}));
    // Both nodes change before the same tick, so the trigger reports 2 while the linked item has
    // samples waiting. Had the link survived, they would have come out in this answer.
    e.now_ms += 10;
    e.set_node(other_variable, 6);
    e.set_node(variable, 2);
    e.engine.tick();
    out = e.published(1000);
    EXPECT_EQ(out[1], (std::vector<double>{2}));
    EXPECT_FALSE(out.contains(2)) << "unlinked";

    // A deleted item takes its links along; an unknown trigger is refused as a whole.
    ASSERT_TRUE(links({linked}, {}, trigger));
    e.engine.delete_monitored_items(session, {{}, sub, {linked}});
    EXPECT_EQ(links({}, {linked}, trigger)->remove_results, (std::vector<std::uint32_t>{status::Bad_MonitoredItemIdInvalid}));
    // `third` is a valid item, so the unknown trigger 99 is the one reason for refusal. It is an
    // error of the call, with no add results at all, unlike the unknown link target above.
    auto unknown = links({third}, {}, 99);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().status, status::Bad_MonitoredItemIdInvalid);
}

// Events of an alarm type, which the filter's where clause asks for, numbered by their Message.
Event numbered_alarm(int n) {
    // The event type is not the 2915 that the where clauses name; these events pass OfType because
    // it also accepts subtypes.
    Event event;
    event.event_type = ns0(9482);
    event.source_node = tank;
    event.fields["Message"] = Value(Variant(opc_core::LocalizedText{std::nullopt, std::to_string(n)}));
    event.fields["SourceName"] = Value(Variant(opc_core::NullableString("Tank")));
    return event;
}

TEST(EventQueueOverflow, AFullQueueHoldsOneOverflowEventBesideItsEvents) {
    struct Case {
        bool discard_oldest;
        std::vector<std::string> delivered;  // Message, or the SourceName of the overflow event
    };
    // Four alarms meet a queue of two. Dropping the oldest leaves 3 and 4 with the overflow event
    // in front, where the loss happened; refusing the newest leaves 1 and 2 with it behind. Three
    // events arrive, so the overflow event takes none of the two places, and two losses raise it
    // once.
    for (const Case& c : std::vector<Case>{{true, {"Internal/EventQueueOverflow", "3", "4"}},
                                           {false, {"1", "2", "Internal/EventQueueOverflow"}}}) {
        Monitoring e;
        const std::uint32_t sub = e.subscribe(250);
        wire::EventFilter filter;
        // The order matters: the fields of a delivered event come back in the order of these
        // clauses and are read below by position, 0 for the type, 1 for the source name, 2 for the
        // message.
        filter.select_clauses = {field(2041, {"EventType"}), field(2041, {"SourceName"}), field(2041, {"Message"})};
        // Only alarms pass the where clause; the overflow event passes by it.
        filter.where_clause.elements = {{wire::FilterOperator::OfType, {literal(Variant(ns0(2915)))}}};
        auto item = event_item(ns0(id::Server), filter);
        item.requested_parameters.queue_size = 2;
        item.requested_parameters.discard_oldest = c.discard_oldest;
        ASSERT_EQ(e.monitor(sub, item).status_code, status::Good);
        // The clock stands still during the loop, so no publishing cycle can empty the queue
        // between the alarms.
        for (int n = 1; n <= 4; ++n) e.engine.notify_event(tank, numbered_alarm(n));
        e.publish();
        e.run_to(250);
        const auto events = events_of(e.responses());
        std::vector<std::string> delivered;
        for (const auto& fields : events) {
            const bool overflow = fields[0] == Value(Variant(ns0(id::EventQueueOverflowEventType)));
            const auto* message = std::get_if<opc_core::LocalizedText>(fields[2].scalar());
            // The overflow event is known by its SourceName, an alarm by its Message. An event
            // that is neither shows as "?" and fails the comparison with a readable list.
            delivered.push_back(overflow ? std::get<opc_core::NullableString>(*fields[1].scalar()).value_or("")
                                         : message ? message->text.value_or("") : "?");
        }
        EXPECT_EQ(delivered, c.delivered) << c.discard_oldest;

        // Once the client has it, the next loss raises a new one.
        for (int n = 5; n <= 8; ++n) e.engine.notify_event(tank, numbered_alarm(n));
        e.publish();
        e.run_to(500);
        int overflows = 0;
        for (const auto& fields : events_of(e.responses()))
            overflows += fields[0] == Value(Variant(ns0(id::EventQueueOverflowEventType)));
        EXPECT_EQ(overflows, 1) << c.discard_oldest;
    }
}

// The number of alarms an event item on the Server object delivers through `where`.
std::size_t alarms_through(const std::vector<wire::ContentFilterElement>& where) {
    // Raises one alarm in a fresh engine, so the result is 1 when the clause lets it through and 0
    // when it does not. The filter must also be accepted, or a 0 would say nothing about
    // evaluation.
    Monitoring e;
    const std::uint32_t sub = e.subscribe(250);
    wire::EventFilter filter;
    filter.select_clauses = {field(2041, {"Message"})};
    filter.where_clause.elements = where;
    EXPECT_EQ(e.monitor(sub, event_item(ns0(id::Server), filter)).status_code, status::Good);
    e.engine.notify_event(tank, numbered_alarm(1));
    e.publish();
    e.run_to(250);
    return events_of(e.responses()).size();
}

// An operand that names another element of the same where clause by its index; evaluation starts
// at element 0.
opc_core::ExtensionObject element_at(std::size_t index) {
    return extension(wire::ElementOperand{static_cast<std::uint32_t>(index)});
}

// Where clauses a client may send, however long or however shared, end in bounded time: a chain
// of 50,000 Not elements and 40 levels of Or whose operands both name the next level.
TEST(EventWhereClauses, LongChainsAndSharedElementsAreEvaluatedOncePerElement) {
    using wire::FilterOperator;
    const auto alarm = literal(Variant(ns0(2915))), not_an_alarm = literal(Variant(ns0(2130)));
    for (const bool matching : {true, false}) {
        SCOPED_TRACE(matching);
        std::vector<wire::ContentFilterElement> chain;
        // Element i names i + 1, so the last Not, at 49,999, points to the OfType element pushed
        // next at 50,000. The number of Nots must stay even for the leaf's result to come out
        // unchanged.
        for (std::size_t i = 0; i < 50'000; ++i) chain.push_back({FilterOperator::Not, {element_at(i + 1)}});
        chain.push_back({FilterOperator::OfType, {matching ? alarm : not_an_alarm}});
        EXPECT_EQ(alarms_through(chain), matching ? 1u : 0u) << "an even number of Not";

        std::vector<wire::ContentFilterElement> shared;
        // Both operands name the same next element. When the leaf is false, Or cannot stop at its
        // first operand, so evaluating without remembering results would reach the leaf 2^40
        // times, about 1.1 trillion. The matching leaf alone would not show this.
        for (std::size_t i = 0; i < 40; ++i) shared.push_back({FilterOperator::Or, {element_at(i + 1), element_at(i + 1)}});
        shared.push_back({FilterOperator::OfType, {matching ? alarm : not_an_alarm}});
        EXPECT_EQ(alarms_through(shared), matching ? 1u : 0u);
    }
}

wire::TransferSubscriptionsRequest transfer_of(std::vector<std::uint32_t> ids, bool initial_values) {
    wire::TransferSubscriptionsRequest r;
    r.subscription_ids = std::move(ids);
    r.send_initial_values = initial_values;
    return r;
}

TEST(Transfer, ASubscriptionMovesToAnotherSessionOfTheSameUserAndTheOldOneHearsOfIt) {
    // Must differ from the channel the fixture uses by default, so that answers to the two
    // sessions can be collected apart.
    constexpr std::uint32_t other_channel = 8;
    SubscriptionLimits limits;
    limits.max_subscriptions_per_session = 2;
    Monitoring e(limits);
    const std::uint32_t sub = e.subscribe(250);
    e.monitor(sub, e.data_item(variable, 1));
    EXPECT_EQ(e.published(250)[1], (std::vector<double>{0}));
    e.publish();  // waits on the old session when the subscription leaves
    // The caller of the transfer decides whether the user may take a subscription. These two give
    // a fixed answer and ignore the NodeId they receive.
    const auto same = [](const NodeId&) { return true; };
    const auto stranger = [](const NodeId&) { return false; };

    // Results are per id, and the unknown 99 is reported as such even though the user check would
    // have said no. The Publish waiting on the old session must stay unanswered, which the empty
    // responses confirm.
    auto refused = e.engine.transfer_subscriptions(other_session, transfer_of({sub, 99}, true), stranger);
    ASSERT_EQ(refused.results.size(), 2u);
    EXPECT_EQ(refused.results[0].status_code, status::Bad_UserAccessDenied);
    EXPECT_EQ(refused.results[1].status_code, status::Bad_SubscriptionIdInvalid);
    EXPECT_TRUE(e.responses().empty()) << "nothing moved";

    auto moved = e.engine.transfer_subscriptions(other_session, transfer_of({sub}, true), same);
    ASSERT_EQ(moved.results.size(), 1u);
    EXPECT_EQ(moved.results[0].status_code, status::Good);
    EXPECT_EQ(moved.results[0].available_sequence_numbers, (std::vector<std::uint32_t>{1}))
        << "the unacknowledged message stays for Republish";
    // The Publish left waiting on the old session carries the notice. Without one waiting there
    // would be no answer here to look at.
    const auto told = e.responses();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].subscription_id, sub);
    const auto notice = wire::from_extension_as<wire::StatusChangeNotification>(
        told[0].notification_message.notification_data.at(0));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->status, status::Good_SubscriptionTransferred);
    EXPECT_EQ(e.engine.subscriptions_of(session), std::vector<std::uint32_t>{});
    EXPECT_EQ(e.engine.subscriptions_of(other_session), std::vector<std::uint32_t>{sub});

    // The new session publishes it, with the current value the transfer asked for.
    e.publish({}, other_session, other_channel);
    e.run_to(500);
    const auto answers = e.responses(other_channel);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].subscription_id, sub);
    const auto values = values_of(answers[0].notification_message);
    ASSERT_EQ(values.size(), 1u);
    // The value has been 0 all along and was already delivered at 250, so it arrives again only
    // because the transfer asked for initial values.
    EXPECT_EQ(number(values[0]), 0);
    // Message 1 went to the old session and this one is 2, so the transfer notice used up no
    // number of the subscription.
    EXPECT_EQ(answers[0].notification_message.sequence_number, 2u) << "the subscription's numbers go on";
    auto gone = e.engine.modify_subscription(session, {{}, sub, 250, 30, 10, 0, 0});
    EXPECT_FALSE(gone) << "the old session no longer owns it";

    // The taking session's own limit holds.
    e.subscribe(250, 10, 30, other_session);
    const std::uint32_t third = e.subscribe(250);
    auto full = e.engine.transfer_subscriptions(other_session, transfer_of({third}, false), same);
    EXPECT_EQ(full.results.at(0).status_code, status::Bad_TooManySubscriptions);
}

}  // namespace
