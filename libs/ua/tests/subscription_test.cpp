// The subscription layer against scripted answers: the publish engine (outstanding requests,
// acknowledgements, keep-alives, the server's limits), sequence gaps and Republish, the
// subscription services' faults, and what a reconnect with a new session does.
#include "recording_handler.hpp"

#include <ua_testing/scripted_link.hpp>

#include <ua/client/event_filter.hpp>

#include <asio/co_spawn.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace ua;
using namespace ua::client;
using ua_test::ScriptedLink;

constexpr std::uint32_t Bad_TooManyPublishRequests = 0x80780000;
constexpr std::uint32_t Bad_NoSubscription = 0x80790000;
constexpr std::uint32_t Bad_SubscriptionIdInvalid = 0x80280000;
constexpr std::uint32_t Bad_MessageNotAvailable = 0x807B0000;
// The two top bits of a status code give its severity: the codes above begin with binary 10 for
// bad, this one with 01. The publishing mode test relies on that difference.
constexpr std::uint32_t Uncertain = 0x40000000;

using Recorder = ua_test::RecordingHandler;

// Builds the server's answer to a Publish. Without values and without a status change the
// notification list stays empty, which makes it a keep-alive. Client handles count up from 1 by
// position, so {1.5, 2.5} get handles 1 and 2.
wire::PublishResponse publish(std::uint32_t subscription, std::uint32_t sequence, std::vector<double> values,
                              std::optional<std::uint32_t> status_change = std::nullopt) {
    wire::PublishResponse response;
    response.subscription_id = subscription;
    response.notification_message.sequence_number = sequence;
    if (!values.empty()) {
        wire::DataChangeNotification change;
        std::uint32_t handle = 1;
        for (const double v : values) {
            wire::MonitoredItemNotification item;
            item.client_handle = handle++;
            item.value.value = opc_core::Value{opc_core::Variant{v}};
            change.monitored_items.push_back(std::move(item));
        }
        response.notification_message.notification_data.push_back(wire::to_extension(change));
    }
    // A status change goes in after the values, as a notification of its own. A message that
    // carries nothing else is still no keep-alive and uses up its sequence number.
    if (status_change) {
        wire::StatusChangeNotification change;
        change.status = *status_change;
        response.notification_message.notification_data.push_back(wire::to_extension(change));
    }
    return response;
}

// The revised values do not depend on the request, so a test can tell them from what it asked for:
// the first test asks for 250.7 ms and has to report 500 as granted.
wire::CreateSubscriptionResponse created(std::uint32_t id, double interval = 500) {
    wire::CreateSubscriptionResponse response;
    response.subscription_id = id;
    response.revised_publishing_interval = interval;
    response.revised_lifetime_count = 30;
    response.revised_max_keep_alive_count = 10;
    return response;
}

wire::MonitoredItemCreateRequest item(std::uint32_t handle, std::string node) {
    wire::MonitoredItemCreateRequest request;
    request.item_to_monitor.node_id = opc_core::NodeId{1, std::move(node)};
    request.item_to_monitor.attribute_id = attribute_value;
    request.requested_parameters.client_handle = handle;
    request.requested_parameters.sampling_interval = 100;
    request.requested_parameters.queue_size = 1;
    return request;
}

// Results match requests by position, so a refused item keeps its place in the list. {71, 0} means
// the first item was made and the second refused.
wire::CreateMonitoredItemsResponse items_made(std::vector<std::uint32_t> ids) {
    wire::CreateMonitoredItemsResponse response;
    for (const auto id : ids) {
        wire::MonitoredItemCreateResult result;
        result.monitored_item_id = id;
        result.status_code = id == 0 ? 0x80340000u : 0u;  // Bad_NodeIdUnknown for id 0
        result.revised_sampling_interval = 100;
        result.revised_queue_size = 1;
        response.results.push_back(result);
    }
    return response;
}

// The tests play the server: a request sent by subs_ waits in link_ until a test takes and answers
// it. The order of the members is the order of construction, since link_ needs io_ and subs_ needs
// both.
class PublishEngine : public ::testing::Test {
protected:
    asio::io_context io_;
    std::shared_ptr<ScriptedLink> link_ = std::make_shared<ScriptedLink>(io_);
    std::shared_ptr<Subscriptions> subs_ = Subscriptions::create(io_.get_executor(), link_);
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();

    // Starts `body`; its result lands in the returned slot once it finishes.
    template <class T>
    std::shared_ptr<std::optional<T>> start(std::function<asio::awaitable<T>()> body) {
        // The slot is shared with the completion handler, so a result that comes after the caller
        // let go of it is still written to live memory.
        auto slot = std::make_shared<std::optional<T>>();
        asio::co_spawn(io_, body(), [slot](std::exception_ptr e, T value) {
            if (e) std::rethrow_exception(e);
            *slot = std::move(value);
        });
        // poll() runs what is ready and does not wait: the request has then been sent and the slot
        // is mostly still empty. A poll that runs out of work leaves the context stopped, and
        // without restart() later handlers would not run.
        io_.poll();
        io_.restart();
        return slot;
    }

    std::shared_ptr<client::Subscription> make(std::uint32_t id, client::SubscriptionSettings settings = {}) {
        auto made = start<Outcome<std::shared_ptr<client::Subscription>>>(
            [&, settings]() { return subs_->create_subscription(settings, recorder_); });
        // The coroutine is waiting for this answer, and the slot fills once it is given. No other
        // CreateSubscription may be waiting at this point, or it might get the answer meant for
        // this one.
        EXPECT_TRUE(link_->answer_next<wire::CreateSubscriptionRequest>(created(id)));
        EXPECT_TRUE(made->has_value() && **made);
        // The stars peel off one layer each: the shared slot, the optional in it, then the
        // outcome, which leaves the pointer to the subscription.
        return made->has_value() && **made ? ***made : nullptr;
    }

    // A fresh link and subscription set, for each case of a table.
    void start_over() {
        // The old io_ is carried over and made ready to run again, while the rest is replaced in
        // the order of dependence: the set is created on the new link.
        io_.restart();
        link_ = std::make_shared<ScriptedLink>(io_);
        subs_ = Subscriptions::create(io_.get_executor(), link_);
        recorder_ = std::make_shared<Recorder>();
    }

    // The connection breaks: every Publish out fails, then the link is up again.
    void drop_connection() {
        // The link is marked down first, so the failures reach the engine as those of a broken
        // connection. Just the Publish requests are failed; another request still out, such as a
        // Republish, is for the test to answer. What kind of reconnect follows is the test's
        // choice through reconnected().
        link_->up = false;
        while (auto call = link_->take<wire::PublishRequest>()) link_->answer(call, failure(status::Bad_ConnectionClosed));
        link_->up = true;
    }

    using Acks = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // subscription, sequence number
    // Keeps the order in which the acknowledgements were sent, so comparing with == checks that
    // order too.
    static Acks acks_of(const std::shared_ptr<ScriptedLink::Call>& call) {
        Acks out;
        for (const auto& ack : std::get<wire::PublishRequest>(call->request).subscription_acknowledgements)
            out.emplace_back(ack.subscription_id, ack.sequence_number);
        return out;
    }
};

TEST_F(PublishEngine, KeepsTwoPublishRequestsOutAndAcknowledgesWhatArrived) {
    client::SubscriptionSettings settings;
    settings.publishing_interval_ms = 250.7;
    auto sub = make(5, settings);
    ASSERT_TRUE(sub);
    const auto& request = std::get<wire::CreateSubscriptionRequest>(link_->sent.front());
    EXPECT_EQ(request.requested_publishing_interval, 250);  // whole milliseconds
    EXPECT_EQ(sub->granted(), (GrantedValues{500, 30, 10}));
    EXPECT_EQ(subs_->granted(5), sub->granted());
    EXPECT_EQ(link_->count_waiting<wire::PublishRequest>(), 2u);

    // Nothing has arrived when the first two requests go out, so neither has anything to
    // acknowledge. The acknowledgement of message 1 has to wait for the request that replaces this
    // one.
    auto first = link_->take<wire::PublishRequest>();
    EXPECT_TRUE(acks_of(first).empty());
    link_->answer(first, publish(5, 1, {1.5, 2.5}));
    ASSERT_EQ(recorder_->notifications.size(), 1u);
    EXPECT_EQ(recorder_->notifications[0].data_changes.size(), 2u);
    EXPECT_FALSE(recorder_->notifications[0].keep_alive);
    EXPECT_EQ(link_->count_waiting<wire::PublishRequest>(), 2u);  // a new one replaced it

    // The older request still out answers a keep-alive, which is not acknowledged.
    link_->answer(link_->take<wire::PublishRequest>(), publish(5, 2, {}));
    ASSERT_EQ(recorder_->notifications.size(), 2u);
    EXPECT_TRUE(recorder_->notifications[1].keep_alive);
    // Two requests are out, oldest first. This one replaced the request that brought message 1 and
    // acknowledges it; the next replaced the one that brought the keep-alive and has nothing to
    // acknowledge.
    auto third = link_->take<wire::PublishRequest>();
    EXPECT_EQ(acks_of(third), (Acks{{5, 1}}));
    EXPECT_TRUE(acks_of(link_->take<wire::PublishRequest>()).empty());
    // A failed Publish gives its acknowledgements to the next one.
    link_->answer(third, failure(status::Bad_Timeout));
    EXPECT_EQ(acks_of(link_->take<wire::PublishRequest>()), (Acks{{5, 1}}));
    // The two answers are counted apart: message 1 as a message, the empty one as a keep-alive.
    EXPECT_EQ(sub->stats().messages, 1u);
    EXPECT_EQ(sub->stats().keep_alives, 1u);
}

TEST_F(PublishEngine, HoldsBackOnTooManyPublishRequestsAndStopsOnNoSubscription) {
    auto sub = make(5);
    // Of the two requests one is refused, so the limit becomes the one that is left. Refilling to
    // two would just be refused again.
    link_->answer_next<wire::PublishRequest>(failure(Bad_TooManyPublishRequests));
    EXPECT_EQ(subs_->outstanding_publish_requests(), 1u);
    link_->answer_next<wire::PublishRequest>(publish(5, 1, {1}));
    EXPECT_EQ(subs_->outstanding_publish_requests(), 1u);  // the server's limit holds

    // This was the last request out, and none replaces it: without a subscription on the server
    // each further Publish would get the same answer. The set first tries to transfer what it
    // holds and then makes it again.
    link_->answer_next<wire::PublishRequest>(failure(Bad_NoSubscription));
    EXPECT_EQ(link_->count_waiting<wire::PublishRequest>(), 0u);
    // The server no longer has subscription 5: made again, it starts publishing again.
    wire::TransferSubscriptionsResponse unknown;
    unknown.results = {{Bad_SubscriptionIdInvalid, {}}};
    ASSERT_TRUE(link_->answer_next<wire::TransferSubscriptionsRequest>(unknown));
    EXPECT_EQ(link_->count_waiting<wire::PublishRequest>(), 0u);
    ASSERT_TRUE(link_->answer_next<wire::CreateSubscriptionRequest>(created(6)));
    // One request and not two, because the limit learned from the earlier refusal outlasts the new
    // subscription.
    EXPECT_EQ(link_->count_waiting<wire::PublishRequest>(), 1u);
}

// A reactivated session whose subscriptions' lifetime ran out while the connection was down
// answers Publish with Bad_NoSubscription. The subscriptions kept here are made again with their
// items and deliver again; one that cannot be made again is marked failed with the reason.
TEST_F(PublishEngine, SubscriptionsTheServerNoLongerHasAreMadeAgainOrFail) {
    constexpr std::uint32_t Bad_TooManySubscriptions = 0x80770000;
    // created_again is the answer to the second CreateSubscription, and after is the state the
    // subscription must end in because of it.
    struct Case {
        const char* name;
        Outcome<wire::Message> created_again;
        SubscriptionState after;
    };
    const std::vector<Case> cases{
        {"made again", created(16), SubscriptionState::Active},
        {"refused", failure(Bad_TooManySubscriptions), SubscriptionState::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_over();
        auto sub = make(5);
        ASSERT_TRUE(sub);
        auto made_items = start<Outcome<std::vector<wire::MonitoredItemCreateResult>>>(
            [&]() { return sub->create_items({item(1, "A")}); });
        ASSERT_TRUE(link_->answer_next<wire::CreateMonitoredItemsRequest>(items_made({51})));
        drop_connection();
        // A reactivated session normally keeps its subscriptions, so the reconnect alone starts no
        // recovery. The Bad_NoSubscription answers to the new Publish requests do.
        link_->reconnected(true);
        while (auto call = link_->take<wire::PublishRequest>()) link_->answer(call, failure(Bad_NoSubscription));

        wire::TransferSubscriptionsResponse unknown;
        unknown.results = {{Bad_SubscriptionIdInvalid, {}}};
        ASSERT_TRUE(link_->answer_next<wire::TransferSubscriptionsRequest>(unknown));
        ASSERT_TRUE(link_->answer_next<wire::CreateSubscriptionRequest>(c.created_again));
        // Just the case that was made again gets this far; after a refusal there is no
        // subscription to put items on, and take() finds nothing.
        if (auto remade = link_->take<wire::CreateMonitoredItemsRequest>()) {
            EXPECT_EQ(std::get<wire::CreateMonitoredItemsRequest>(remade->request).subscription_id, 16u);
            link_->answer(remade, items_made({61}));
        }
        EXPECT_EQ(sub->state(), c.after);
        ASSERT_EQ(recorder_->changes.size(), 1u);
        const auto& change = recorder_->changes[0];
        if (c.after == SubscriptionState::Failed) {
            EXPECT_EQ(change.kind, SubscriptionChange::Kind::Failed);
            // The reason reported is the refusal of the new subscription, not the unknown id that
            // the transfer met before it.
            EXPECT_EQ(change.status, Bad_TooManySubscriptions);
            EXPECT_EQ(subs_->size(), 0u);
            EXPECT_EQ(link_->count_waiting<wire::PublishRequest>(), 0u);
            continue;
        }
        EXPECT_EQ(change.kind, SubscriptionChange::Kind::Recreated);
        EXPECT_EQ(sub->id(), 16u);
        ASSERT_EQ(sub->items().size(), 1u);
        // The item was 51 on the old subscription and is 61 on the new one, so a monitored item id
        // has to be read from items() again after a recreation.
        EXPECT_EQ(sub->items()[0].monitored_item_id, 61u);
        EXPECT_EQ(link_->count_waiting<wire::PublishRequest>(), 2u) << "publishing goes on";
        link_->answer_next<wire::PublishRequest>(publish(16, 1, {2.5}));
        ASSERT_EQ(recorder_->notifications.size(), 1u);
        EXPECT_EQ(recorder_->notifications[0].subscription_id, 16u);
    }
}

TEST_F(PublishEngine, PublishesAnsweredAtOnceByABrokenChannelAreNotSentAgainAtOnce) {
    // The channel broke and answers every request at once, before the session knows it is lost.
    std::uint32_t id = 5;
    for (const std::uint32_t why : {status::Bad_ConnectionClosed, status::Bad_Timeout}) {
        SCOPED_TRACE(why);
        start_over();
        auto sub = make(++id);
        // Counted after make(), whose own requests are out by then, so the difference covers just
        // what the one good answer below sets off.
        const std::size_t before = link_->sent.size();
        link_->at_once = failure(why);
        link_->answers_at_once = 1000;  // a bound, so that a refilling loop ends too
        // The good answer leads to one replacement, which fails on the spot. If that failure led
        // to another request at once, each would fail in turn and use up the bound of 1000.
        link_->answer_next<wire::PublishRequest>(publish(id, 1, {1}));
        EXPECT_EQ(link_->sent.size() - before, 1u) << "only the one that replaces the answered Publish";
        link_->answers_at_once = 0;
    }
}

TEST_F(PublishEngine, GapsAreFetchedOneAtATimeAndTheRepublishedMessageIsAcknowledged) {
    auto sub = make(5);
    // The first number seen sets the starting point: beginning at 7 does not make 1 to 6 missing.
    // The next, 10, then leaves 8 and 9 open.
    link_->answer_next<wire::PublishRequest>(publish(5, 7, {1}));
    link_->answer_next<wire::PublishRequest>(publish(5, 10, {2}));
    // Message 10 is delivered before 8 and 9 are asked for, oldest first, one at a time.
    ASSERT_EQ(recorder_->notifications.size(), 2u);
    EXPECT_EQ(recorder_->notifications[1].sequence_number, 10u);
    auto eight = link_->take<wire::RepublishRequest>();
    ASSERT_TRUE(eight);
    EXPECT_EQ(std::get<wire::RepublishRequest>(eight->request).retransmit_sequence_number, 8u);
    EXPECT_FALSE(link_->take<wire::RepublishRequest>());
    // The count covers the number being asked for as well as the one waiting behind it.
    EXPECT_EQ(sub->pending_republish(), 2u);
    wire::RepublishResponse again;
    again.notification_message = publish(5, 8, {3}).notification_message;
    link_->answer(eight, again);
    ASSERT_EQ(recorder_->notifications.size(), 3u);
    EXPECT_TRUE(recorder_->notifications[2].republished);
    EXPECT_EQ(recorder_->notifications[2].sequence_number, 8u);

    auto nine = link_->take<wire::RepublishRequest>();
    ASSERT_TRUE(nine);
    // The server no longer holds message 9, so it is given up after this one answer: reported
    // through the handler, counted as failed and taken off the queue. Asking again could not bring
    // it back.
    link_->answer(nine, failure(Bad_MessageNotAvailable));
    ASSERT_FALSE(recorder_->changes.empty());
    EXPECT_EQ(recorder_->changes.back().kind, SubscriptionChange::Kind::RepublishFailed);
    EXPECT_EQ(recorder_->changes.back().sequence_number, 9u);
    EXPECT_EQ(sub->stats().republished, 1u);
    EXPECT_EQ(sub->stats().republish_failed, 1u);
    EXPECT_EQ(sub->pending_republish(), 0u);

    // The requests out at this point were sent before 8 came back. The keep-alive uses up one of
    // them, and its replacement is the first that can acknowledge 8; the older one still out is
    // taken and passed over.
    link_->answer_next<wire::PublishRequest>(publish(5, 11, {}));
    (void)link_->take<wire::PublishRequest>();  // sent before the republished message came
    auto next = link_->take<wire::PublishRequest>();
    const auto acks = acks_of(next);
    EXPECT_NE(std::find(acks.begin(), acks.end(), std::pair<std::uint32_t, std::uint32_t>{5, 8}), acks.end());
}

TEST_F(PublishEngine, AGapOfMoreThan64CountsTheOlderNumbersAsLost) {
    auto sub = make(5);
    link_->answer_next<wire::PublishRequest>(publish(5, 9, {1}));
    link_->answer_next<wire::PublishRequest>(publish(5, 110, {2}));  // 10 ... 109 lost: 100 numbers
    EXPECT_EQ(sub->pending_republish(), 64u);                        // 46 ... 109
    EXPECT_EQ(sub->stats().lost, 36u);
    auto first = link_->take<wire::RepublishRequest>();
    ASSERT_TRUE(first);
    EXPECT_EQ(std::get<wire::RepublishRequest>(first->request).retransmit_sequence_number, 46u);
    // Numbers still pending are not queued twice when a later gap covers them again.
    link_->answer_next<wire::PublishRequest>(publish(5, 40, {3}));   // behind: the numbering restarted
    // After 40 the expected number is 41, so 110 leaves 69 numbers open. The newest 64 are 46 to
    // 109 and already pending; the older five, 41 to 45, are added to the lost ones: 36 + 5 = 41.
    link_->answer_next<wire::PublishRequest>(publish(5, 110, {4}));  // 41 ... 109: 46 ... 109 still pend
    EXPECT_EQ(sub->pending_republish(), 64u);
    EXPECT_EQ(sub->stats().lost, 41u);
}

TEST_F(PublishEngine, ATimedOutSubscriptionClosesAndItsWorkerEnds) {
    auto sub = make(5);
    link_->answer_next<wire::PublishRequest>(publish(5, 1, {1}));
    link_->answer_next<wire::PublishRequest>(publish(5, 4, {2}));  // 2 and 3 queued
    // The status change is the server's word that the subscription has ended. The record leaves
    // the set, and the handler is told with that status as the reason.
    link_->answer_next<wire::PublishRequest>(publish(5, 5, {}, status::Bad_Timeout));
    EXPECT_EQ(sub->state(), SubscriptionState::Closed);
    EXPECT_EQ(subs_->size(), 0u);
    ASSERT_FALSE(recorder_->changes.empty());
    EXPECT_EQ(recorder_->changes.back().kind, SubscriptionChange::Kind::Closed);
    EXPECT_EQ(recorder_->changes.back().status, status::Bad_Timeout);
    // The worker answers what it had asked for and asks for nothing more.
    auto asked = link_->take<wire::RepublishRequest>();
    // The request for 2 may still be out when the subscription closes, and its worker waits for
    // that answer. Once it has it, it must drop 3 as well instead of asking for it.
    if (asked) link_->answer(asked, failure(Bad_MessageNotAvailable));
    EXPECT_FALSE(link_->take<wire::RepublishRequest>());
    EXPECT_EQ(sub->pending_republish(), 0u);
    EXPECT_EQ(link_->count_waiting<wire::PublishRequest>(), 1u);  // the one still out; no new one
}

TEST_F(PublishEngine, SetPublishingModeJudgesItsResult) {
    auto sub = make(5);
    struct Case {
        std::vector<std::uint32_t> results;
        bool ok;
        bool enabled_after;
    };
    // The cases share one subscription, so their order counts: publishing stays on through the
    // first two, the third turns it off, and the fourth finds it off already.
    const Case cases[] = {
        {{}, false, true},                 // no result is no success
        {{Bad_SubscriptionIdInvalid}, true, true},  // answered, the mode unchanged
        {{Uncertain}, true, false},
        {{0}, true, false},
    };
    for (const auto& c : cases) {
        auto done = start<Outcome<std::uint32_t>>([&]() { return sub->set_publishing_mode(false); });
        wire::SetPublishingModeResponse response;
        response.results = c.results;
        ASSERT_TRUE(link_->answer_next<wire::SetPublishingModeRequest>(response));
        ASSERT_TRUE(done->has_value());
        // A successful outcome means that the server gave a result, whatever that result is. The
        // mode follows it unless the code is a bad one, so Uncertain counts as switched.
        EXPECT_EQ(done->value().has_value(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(done->value().error().status, status::Bad_UnknownResponse);
        }
        EXPECT_EQ(sub->publishing_enabled(), c.enabled_after);
    }
}

TEST_F(PublishEngine, ASubscriptionWhoseItemsFailIsDeletedOnTheServer) {
    auto done = start<Outcome<CreatedSubscription>>([&]() {
        return subs_->create_with_items({}, recorder_, {item(1, "A"), item(2, "B")});
    });
    ASSERT_TRUE(link_->answer_next<wire::CreateSubscriptionRequest>(created(9)));
    // The service as a whole succeeds but returns no result for the two items asked for. Nobody
    // can tell whether they exist, so this counts as a failure of the whole creation.
    ASSERT_TRUE(link_->answer_next<wire::CreateMonitoredItemsRequest>(wire::CreateMonitoredItemsResponse{}));
    // The caller gets no handle to subscription 9 and could not remove it later, so it has to be
    // deleted here. Left alone it would live on at the server until its lifetime ran out.
    auto deleted = link_->take<wire::DeleteSubscriptionsRequest>();
    ASSERT_TRUE(deleted);
    EXPECT_EQ(std::get<wire::DeleteSubscriptionsRequest>(deleted->request).subscription_ids,
              (std::vector<std::uint32_t>{9}));
    wire::DeleteSubscriptionsResponse gone;
    gone.results = {0};
    link_->answer(deleted, gone);
    ASSERT_TRUE(done->has_value());
    ASSERT_FALSE(done->value().has_value());
    // The caller learns why the items failed; that the clean-up after it went well does not hide
    // the error.
    EXPECT_EQ(done->value().error().status, status::Bad_UnknownResponse);
    EXPECT_EQ(subs_->size(), 0u);
}

TEST_F(PublishEngine, DeleteKeepsTheRecordWhileTheServerStillHoldsIt) {
    auto sub = make(5);
    struct Case {
        // All cases act on the same subscription. Each of the first three must leave it Active so
        // that the next can try to delete it again, which is why the successful one has to come
        // last.
        Outcome<wire::Message> answer;
        SubscriptionState after;
    };
    wire::DeleteSubscriptionsResponse refused, unknown, deleted;
    refused.results = {status::Bad_Timeout};
    unknown.results = {Bad_SubscriptionIdInvalid};
    deleted.results = {0};
    std::vector<Case> cases;
    cases.push_back({failure(status::Bad_Timeout), SubscriptionState::Active});
    // An empty result list does not say that the subscription is gone, so the record stays, just
    // as after a failed call.
    cases.push_back({wire::DeleteSubscriptionsResponse{}, SubscriptionState::Active});
    cases.push_back({refused, SubscriptionState::Active});
    cases.push_back({deleted, SubscriptionState::Closed});
    for (auto& c : cases) {
        (void)start<Outcome<std::uint32_t>>([&]() { return sub->remove(); });
        ASSERT_TRUE(link_->answer_next<wire::DeleteSubscriptionsRequest>(c.answer));
        EXPECT_EQ(sub->state(), c.after);
    }
    EXPECT_EQ(subs_->size(), 0u);
    // Needs a subscription of its own, as 5 is closed by now. An unknown id counts as deleted:
    // there is nothing left on the server that the record could stand for.
    auto other = make(6);
    (void)start<Outcome<std::uint32_t>>([&]() { return other->remove(); });
    ASSERT_TRUE(link_->answer_next<wire::DeleteSubscriptionsRequest>(unknown));
    EXPECT_EQ(other->state(), SubscriptionState::Closed);  // the server no longer knows it
}

TEST_F(PublishEngine, ANewSessionTransfersOrRecreatesOrFails) {
    auto kept = make(5);
    auto lost = make(6);
    auto doomed = make(7);
    // Just the subscription that will be lost gets items, since bringing items back is part of
    // making it again and not of a transfer.
    auto made_items = start<Outcome<std::vector<wire::MonitoredItemCreateResult>>>(
        [&]() { return lost->create_items({item(1, "A"), item(2, "B")}); });
    ASSERT_TRUE(link_->answer_next<wire::CreateMonitoredItemsRequest>(items_made({61, 62})));
    ASSERT_TRUE(made_items->has_value());
    drop_connection();

    // With false the session is a new one that holds none of the three. All their ids go into one
    // transfer request before anything is made again.
    link_->reconnected(false);
    auto transfer = link_->take<wire::TransferSubscriptionsRequest>();
    ASSERT_TRUE(transfer);
    EXPECT_EQ(std::get<wire::TransferSubscriptionsRequest>(transfer->request).subscription_ids,
              (std::vector<std::uint32_t>{5, 6, 7}));
    EXPECT_EQ(link_->count_waiting<wire::PublishRequest>(), 0u);  // not before the subscriptions are back
    wire::TransferSubscriptionsResponse transferred;
    // The results stand in the order of the ids asked for: 5 moves over, while 6 and 7 are unknown
    // and have to be made again.
    transferred.results = {{0, {}}, {Bad_SubscriptionIdInvalid, {}}, {Bad_SubscriptionIdInvalid, {}}};
    link_->answer(transfer, transferred);

    ASSERT_TRUE(link_->answer_next<wire::CreateSubscriptionRequest>(created(16)));
    auto remade = link_->take<wire::CreateMonitoredItemsRequest>();
    ASSERT_TRUE(remade);
    const auto& again = std::get<wire::CreateMonitoredItemsRequest>(remade->request);
    EXPECT_EQ(again.subscription_id, 16u);
    ASSERT_EQ(again.items_to_create.size(), 2u);
    EXPECT_EQ(again.items_to_create[1].requested_parameters.client_handle, 2u);
    // The second item is refused this time, so one item is left below. That does not undo the
    // recreation: the subscription is Active with what the server accepted.
    link_->answer(remade, items_made({71, 0}));
    // This answers the create for 7. Its failure marks that one as Failed and leaves 5 and the new
    // 16 as they are.
    ASSERT_TRUE(link_->answer_next<wire::CreateSubscriptionRequest>(failure(0x80770000)));  // Bad_TooManySubscriptions

    EXPECT_EQ(kept->id(), 5u);
    EXPECT_EQ(lost->id(), 16u);
    EXPECT_EQ(lost->state(), SubscriptionState::Active);
    ASSERT_EQ(lost->items().size(), 1u);
    EXPECT_EQ(lost->items()[0].monitored_item_id, 71u);
    EXPECT_EQ(doomed->state(), SubscriptionState::Failed);
    // The set is keyed by current ids: 16 is found, the old 6 is not, and 7 left the set when it
    // failed.
    EXPECT_TRUE(subs_->find(16));
    EXPECT_FALSE(subs_->find(6));
    EXPECT_FALSE(subs_->find(7));

    std::vector<SubscriptionChange::Kind> kinds;
    for (const auto& c : recorder_->changes) kinds.push_back(c.kind);
    // The handler hears one change for each subscription, in the order of the transfer request: 5,
    // then 6, then 7.
    EXPECT_EQ(kinds, (std::vector{SubscriptionChange::Kind::Transferred, SubscriptionChange::Kind::Recreated,
                                  SubscriptionChange::Kind::Failed}));
    EXPECT_EQ(recorder_->changes[1].previous_id, 6u);
    EXPECT_EQ(recorder_->changes[1].subscription_id, 16u);
    EXPECT_EQ(recorder_->changes[2].status, 0x80770000u);
    EXPECT_GE(link_->count_waiting<wire::PublishRequest>(), 2u);  // publishing goes on

    // Messages of the re-made subscription number from 1 again: no gap is seen.
    link_->answer_next<wire::PublishRequest>(publish(16, 1, {1}));
    // Had the old numbering been kept, a first message 1 would be judged by what subscription 6
    // had seen. The new subscription starts with a fresh view of its numbers.
    EXPECT_EQ(lost->pending_republish(), 0u);
    EXPECT_EQ(recorder_->notifications.back().subscription_id, 16u);
}

// A server that starts again numbers its subscriptions from 1 again, and another client may take
// the first numbers: each subscription made again here can get an id another one had before,
// and a subscription made meanwhile can get the id of one still waiting. Each keeps its own
// notifications and deletes its own id.
TEST_F(PublishEngine, SubscriptionsMadeAgainUnderIdsOthersHadKeepTheirOwn) {
    struct Case {
        const char* name;
        bool made_during_the_recovery;  // else both were there before the reconnect
    };
    const std::vector<Case> cases{{"both made again", false}, {"one made meanwhile", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_over();
        auto first_handler = std::make_shared<Recorder>();
        auto second_handler = std::make_shared<Recorder>();
        // make() hands the current recorder_ to the subscription, so swapping it before each call
        // gives the two their own handlers. That is what later shows whose notification went
        // where.
        recorder_ = first_handler;
        auto first = make(5);
        std::shared_ptr<client::Subscription> second;
        recorder_ = second_handler;
        if (!c.made_during_the_recovery) second = make(6);
        drop_connection();

        link_->reconnected(false);
        auto transfer = link_->take<wire::TransferSubscriptionsRequest>();
        ASSERT_TRUE(transfer);
        const auto& asked = std::get<wire::TransferSubscriptionsRequest>(transfer->request).subscription_ids;
        // The list is fixed when the recovery begins, so a subscription made later is not in it,
        // even if it gets an id that is.
        const std::vector<std::uint32_t> kept = c.made_during_the_recovery ? std::vector<std::uint32_t>{5}
                                                                           : std::vector<std::uint32_t>{5, 6};
        EXPECT_EQ(asked, kept);
        wire::TransferSubscriptionsResponse unknown;
        unknown.results.assign(asked.size(), {Bad_SubscriptionIdInvalid, {}});
        // Made meanwhile, it gets the id the first had on the old session.
        if (c.made_during_the_recovery) second = make(5);
        link_->answer(transfer, unknown);
        // With both made again, the first moves from 5 to 6 while the second is still listed under
        // 6. With one made meanwhile, the first leaves 5 when 5 already belongs to the second.
        // Dropping the entry of the old id without looking whose it is would lose the second one.
        ASSERT_TRUE(link_->answer_next<wire::CreateSubscriptionRequest>(created(6)));
        if (!c.made_during_the_recovery) {
            ASSERT_TRUE(link_->answer_next<wire::CreateSubscriptionRequest>(created(7)));
        }
        ASSERT_TRUE(first && second);

        // Made meanwhile, the second keeps the 5 it was given; else it is made again after the
        // first and gets 7.
        const std::uint32_t second_id = c.made_during_the_recovery ? 5 : 7;
        EXPECT_EQ(first->id(), 6u);
        EXPECT_EQ(second->id(), second_id);
        EXPECT_EQ(first->state(), SubscriptionState::Active);
        EXPECT_EQ(second->state(), SubscriptionState::Active);
        // Each message has to reach the handler that belongs to the id now. Under the old ids, 6
        // would have meant the second.
        link_->answer_next<wire::PublishRequest>(publish(6, 1, {1}));
        link_->answer_next<wire::PublishRequest>(publish(second_id, 1, {2}));
        ASSERT_EQ(first_handler->notifications.size(), 1u);
        EXPECT_EQ(first_handler->notifications[0].subscription_id, 6u);
        ASSERT_EQ(second_handler->notifications.size(), 1u);
        EXPECT_EQ(second_handler->notifications[0].subscription_id, second_id);

        (void)start<Outcome<std::uint32_t>>([&]() { return first->remove(); });
        auto deleted = link_->take<wire::DeleteSubscriptionsRequest>();
        ASSERT_TRUE(deleted);
        // The delete has to name the id in use now, not the 5 the subscription began with, which
        // in the second case would delete the other one.
        EXPECT_EQ(std::get<wire::DeleteSubscriptionsRequest>(deleted->request).subscription_ids,
                  (std::vector<std::uint32_t>{6}));
        wire::DeleteSubscriptionsResponse gone;
        gone.results = {0};
        link_->answer(deleted, gone);
        EXPECT_EQ(first->state(), SubscriptionState::Closed);
        EXPECT_EQ(second->state(), SubscriptionState::Active);
        EXPECT_TRUE(subs_->find(second_id));
        subs_->stop();
    }
}

TEST_F(PublishEngine, ARecoveryCutShortByAnotherBreakIsTriedAgain) {
    auto sub = make(5);
    drop_connection();
    link_->reconnected(false);
    // The link goes down while the transfer is still out, so both failures below come from the
    // broken connection and say nothing about the subscription. The same failure of a create on a
    // working link would mark it as Failed.
    link_->up = false;  // gone again before the transfer is answered
    ASSERT_TRUE(link_->answer_next<wire::TransferSubscriptionsRequest>(failure(status::Bad_ConnectionClosed)));
    ASSERT_TRUE(link_->answer_next<wire::CreateSubscriptionRequest>(failure(status::Bad_ConnectionClosed)));
    EXPECT_EQ(sub->state(), SubscriptionState::Active);  // no verdict while the connection is down
    EXPECT_TRUE(recorder_->changes.empty());

    link_->up = true;
    // Reactivation alone calls for no transfer, but the recovery begun before was not finished. It
    // has to be remembered across the break, else the subscription would stay off this session for
    // good.
    link_->reconnected(true);  // the new session is reactivated: the subscription is still not on it
    wire::TransferSubscriptionsResponse transferred;
    transferred.results = {{0, {}}};
    ASSERT_TRUE(link_->answer_next<wire::TransferSubscriptionsRequest>(transferred));
    ASSERT_EQ(recorder_->changes.size(), 1u);
    EXPECT_EQ(recorder_->changes[0].kind, SubscriptionChange::Kind::Transferred);
    EXPECT_EQ(link_->count_waiting<wire::PublishRequest>(), 2u);
}

// A session counts as connected a moment before its reconnect listeners run, so a Publish can
// reach the new session before its subscriptions are back there; the server answers it with
// Bad_NoSubscription, while the recovery is under way or after it. The subscription moved or
// made again must still get its Publish requests.
TEST_F(PublishEngine, ANoSubscriptionAnswerFromBeforeTheRecoveryLeavesTheRecoveredSubscriptionPublishing) {
    struct Case {
        const char* name;
        std::uint32_t transfer_result;
        SubscriptionChange::Kind kind;
        bool answered_after_the_recovery;
    };
    const std::vector<Case> cases{
        {"transferred, answered meanwhile", 0, SubscriptionChange::Kind::Transferred, false},
        {"made again, answered meanwhile", Bad_SubscriptionIdInvalid, SubscriptionChange::Kind::Recreated, false},
        {"transferred, answered after", 0, SubscriptionChange::Kind::Transferred, true},
        {"made again, answered after", Bad_SubscriptionIdInvalid, SubscriptionChange::Kind::Recreated, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_over();
        auto sub = make(5);
        ASSERT_TRUE(sub);
        // These are taken off the link and held unanswered, to be refused at one of two moments:
        // while the transfer is out, or after the recovery has ended.
        std::vector<std::shared_ptr<ScriptedLink::Call>> early;  // already on the new session
        while (auto call = link_->take<wire::PublishRequest>()) early.push_back(call);
        ASSERT_EQ(early.size(), 2u);
        auto refuse_early = [&] {
            for (const auto& call : early) link_->answer(call, failure(Bad_NoSubscription));
        };

        link_->reconnected(false);
        auto transfer = link_->take<wire::TransferSubscriptionsRequest>();
        ASSERT_TRUE(transfer);
        if (!c.answered_after_the_recovery) refuse_early();
        wire::TransferSubscriptionsResponse answered;
        answered.results = {{c.transfer_result, {}}};
        link_->answer(transfer, answered);
        // The subscription has no items, so making it again takes this one request and no
        // CreateMonitoredItems.
        if (c.kind == SubscriptionChange::Kind::Recreated) {
            ASSERT_TRUE(link_->answer_next<wire::CreateSubscriptionRequest>(created(16)));
        }
        if (c.answered_after_the_recovery) refuse_early();

        ASSERT_EQ(recorder_->changes.size(), 1u);
        EXPECT_EQ(recorder_->changes[0].kind, c.kind);
        EXPECT_EQ(sub->state(), SubscriptionState::Active);
        // Each early refusal must not be taken as news about the recovered subscription, which
        // would stop its requests or start a second recovery. The full two have to be out, with
        // one change reported.
        EXPECT_EQ(link_->count_waiting<wire::PublishRequest>(), 2u);
        // The id is asked for and not written out, since it is 5 after a transfer and 16 after a
        // recreation.
        link_->answer_next<wire::PublishRequest>(publish(sub->id(), 1, {1}));
        EXPECT_EQ(recorder_->notifications.size(), 1u);
        subs_->stop();
    }
}

TEST_F(PublishEngine, AReactivatedSessionKeepsItsSubscriptions) {
    auto sub = make(5);
    drop_connection();
    link_->reconnected(true);
    EXPECT_FALSE(link_->take<wire::TransferSubscriptionsRequest>());
    // The two requests that failed with the connection are replaced without any recovery step
    // between.
    EXPECT_EQ(link_->count_waiting<wire::PublishRequest>(), 2u);
    EXPECT_EQ(sub->id(), 5u);
}

// Numbers waiting for Republish when the connection breaks wait for the subscription to be back:
// the server still holds its messages when the old session is reactivated or the subscription is
// transferred, so they are asked for again; one made again on a new session has lost them, and
// each is counted and reported.
TEST_F(PublishEngine, NumbersWaitingForRepublishAreAskedForAgainAfterAReconnect) {
    // fetched says whether the server still has the messages: then 8 and 9 come back by Republish,
    // else they end up as lost.
    struct Case {
        const char* name;
        bool reactivated;
        std::uint32_t transfer_result;
        bool fetched;
    };
    const std::vector<Case> cases{
        {"reactivated", true, 0, true},
        {"transferred", false, 0, true},
        {"made again", false, Bad_SubscriptionIdInvalid, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_over();
        auto sub = make(5);
        ASSERT_TRUE(sub);
        link_->answer_next<wire::PublishRequest>(publish(5, 7, {1}));
        link_->answer_next<wire::PublishRequest>(publish(5, 10, {2}));  // 8 and 9 queued
        auto eight = link_->take<wire::RepublishRequest>();
        ASSERT_TRUE(eight);
        // Marked down before the Republish fails, so the failure is seen as the break and 8 stays
        // queued. It is not the server's verdict on 8, as Bad_MessageNotAvailable would be.
        link_->up = false;  // the Republish for 8 is out when the connection breaks
        link_->answer(eight, failure(status::Bad_ConnectionClosed));
        drop_connection();

        link_->reconnected(c.reactivated);
        if (!c.reactivated) {
            auto transfer = link_->take<wire::TransferSubscriptionsRequest>();
            ASSERT_TRUE(transfer);
            EXPECT_FALSE(link_->take<wire::RepublishRequest>());  // not before the subscription is back
            wire::TransferSubscriptionsResponse answered;
            answered.results = {{c.transfer_result, {}}};
            link_->answer(transfer, answered);
            if (c.transfer_result != 0) {
                ASSERT_TRUE(link_->answer_next<wire::CreateSubscriptionRequest>(created(16)));
            }
        }

        if (c.fetched) {
            // 8 comes first again although it had been asked for already: a number leaves the
            // queue with a verdict on it, not with the sending of the request.
            for (const std::uint32_t number : {8u, 9u}) {
                auto call = link_->take<wire::RepublishRequest>();
                ASSERT_TRUE(call) << number;
                EXPECT_EQ(std::get<wire::RepublishRequest>(call->request).retransmit_sequence_number, number);
                wire::RepublishResponse again;
                again.notification_message = publish(5, number, {double(number)}).notification_message;
                link_->answer(call, again);
                ASSERT_FALSE(recorder_->notifications.empty());
                EXPECT_TRUE(recorder_->notifications.back().republished);
                EXPECT_EQ(recorder_->notifications.back().sequence_number, number);
            }
            EXPECT_EQ(sub->stats().republished, 2u);
            EXPECT_EQ(sub->stats().lost, 0u);
        } else {
            // No Republish is sent for the subscription made again, since its server side never
            // had messages 8 and 9. Both go straight to the lost count.
            EXPECT_EQ(sub->stats().lost, 2u);
        }
        EXPECT_FALSE(link_->take<wire::RepublishRequest>());
        std::vector<std::uint32_t> failed;
        for (const auto& change : recorder_->changes)
            if (change.kind == SubscriptionChange::Kind::RepublishFailed) {
                // The numbers belong to the old subscription, so the report names 5, although the
                // subscription has id 16 by then.
                EXPECT_EQ(change.previous_id, 5u);
                failed.push_back(change.sequence_number);
            }
        const auto reported = c.fetched ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>{8, 9};
        EXPECT_EQ(failed, reported);
        EXPECT_EQ(sub->pending_republish(), 0u);
        EXPECT_EQ(sub->state(), SubscriptionState::Active);
        subs_->stop();
    }
}

// After a broken channel a server may send once more through Publish a message that Republish
// fetches: after the Republish answer, while the Republish is out, or while its number still
// waits to be asked for. Each message reaches the handler once, and a copy's old number opens
// no gap.
TEST_F(PublishEngine, AMessageFetchedByRepublishAndSentAgainIsHandedOnOnce) {
    enum class Copy { AfterTheAnswer, WhileAskedFor, BeforeAskedFor };
    struct Case {
        const char* name;
        Copy copy;
    };
    const std::vector<Case> cases{
        {"after the Republish answer", Copy::AfterTheAnswer},
        {"while the Republish is out", Copy::WhileAskedFor},
        {"before the Republish is sent", Copy::BeforeAskedFor},
    };
    // The value in each message equals its number, so the check at the end can tell a message
    // handed on under the wrong number.
    auto message = [](std::uint32_t number) { return publish(5, number, {double(number)}); };
    auto again = [&](std::uint32_t number) {
        wire::RepublishResponse response;
        response.notification_message = message(number).notification_message;
        return response;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_over();
        auto sub = make(5);
        ASSERT_TRUE(sub);
        auto live = [&](std::uint32_t number) { return link_->answer_next<wire::PublishRequest>(message(number)); };
        // Takes the next Republish and checks its number. The call is returned even when the
        // number differs, so the test can go on and answer it.
        auto asked_for = [&](std::uint32_t number) {
            auto call = link_->take<wire::RepublishRequest>();
            EXPECT_TRUE(call && std::get<wire::RepublishRequest>(call->request).retransmit_sequence_number == number)
                << "Republish for " << number;
            return call;
        };
        ASSERT_TRUE(live(1));
        drop_connection();  // 2 and 3 went out on the channel that broke
        link_->reconnected(true);
        ASSERT_TRUE(live(4));  // 2 is asked for, 3 waits
        auto two = asked_for(2);
        ASSERT_TRUE(two);
        switch (c.copy) {
            case Copy::AfterTheAnswer:
                link_->answer(two, again(2));
                link_->answer(asked_for(3), again(3));
                // 2 is behind 4, which would otherwise look like a numbering that began again.
                // Since 2 was fetched just before, it has to be known as a copy and dropped.
                ASSERT_TRUE(live(2));
                ASSERT_TRUE(live(3));
                break;
            case Copy::WhileAskedFor:
                // The live copy wins here: it is handed on, and the answer to the Republish
                // already out must then be discarded. 3 still has to be asked for.
                ASSERT_TRUE(live(2));
                link_->answer(two, again(2));
                link_->answer(asked_for(3), again(3));
                ASSERT_TRUE(live(3));
                break;
            case Copy::BeforeAskedFor:
                // 3 arrives while it waits behind 2, so it has to be taken off the queue. The
                // Republish check below fails if it is asked for after all.
                ASSERT_TRUE(live(3));
                link_->answer(two, again(2));
                break;
        }
        // 5 follows 4 directly. If a late copy had moved the expected number back, say to 4 after
        // the 3, message 4 would now look missing and be asked for.
        ASSERT_TRUE(live(5));
        EXPECT_FALSE(link_->take<wire::RepublishRequest>()) << "a message that came is asked for again";
        std::vector<std::uint32_t> handed_on;
        for (const auto& n : recorder_->notifications) {
            ASSERT_EQ(n.data_changes.size(), 1u);
            EXPECT_EQ(std::get<double>(*n.data_changes[0].value.value->scalar()), double(n.sequence_number));
            handed_on.push_back(n.sequence_number);
        }
        // The order of arrival differs by case, for example 1, 4, 2, 3, 5 in the first, so the
        // numbers are sorted before the comparison. A message handed on twice still shows as a
        // repeated number.
        std::ranges::sort(handed_on);
        EXPECT_EQ(handed_on, (std::vector<std::uint32_t>{1, 2, 3, 4, 5})) << "each message once";
        EXPECT_EQ(sub->stats().lost, 0u);
        EXPECT_EQ(sub->pending_republish(), 0u);
        subs_->stop();
    }
}

TEST(SequenceWatch, FindsTheLostNumbers) {
    // consumes is false for a keep-alive, which names the next number without using it up. fetch
    // lists the numbers to ask for, oldest first, and beyond counts older ones that are given up.
    struct Step {
        std::uint32_t number;
        bool consumes;
        std::vector<std::uint32_t> fetch;
        std::uint64_t beyond;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // In the first case the keep-alive and the message after it both carry 8, and neither opens a
    // gap. In the wrapping case, 4'294'967'293 followed by 2 leaves three numbers open: the two
    // largest and 1, because 0 is not used.
    const Case cases[] = {
        {"keep-alive carries the next number", {{7, true, {}, 0}, {8, false, {}, 0}, {8, true, {}, 0}}},
        {"two lost", {{7, true, {}, 0}, {10, true, {8, 9}, 0}}},
        {"wraps past the largest number, skipping 0",
         {{4'294'967'293u, true, {}, 0}, {2, true, {4'294'967'294u, 4'294'967'295u, 1}, 0}}},
        {"after the largest number comes 1", {{4'294'967'295u, true, {}, 0}, {1, true, {}, 0}}},
        {"a restarted numbering only resets", {{500, true, {}, 0}, {3, true, {}, 0}, {4, true, {}, 0}}},
    };
    for (const auto& c : cases) {
        // Each case needs a new watch, as what a step finds depends on the numbers seen before it.
        SequenceWatch watch;
        for (const auto& step : c.steps) {
            const auto gap = watch.observe(step.number, step.consumes);
            EXPECT_EQ(gap.fetch, step.fetch) << c.name << " at " << step.number;
            EXPECT_EQ(gap.beyond, step.beyond) << c.name << " at " << step.number;
        }
    }
    SequenceWatch watch;
    (void)watch.observe(9, true);
    // 10 to 109 are missing, 100 numbers. The newest 64 begin at 109 - 63 = 46, and 10 to 45 make
    // the 36 beyond.
    const auto gap = watch.observe(110, true);
    ASSERT_EQ(gap.fetch.size(), 64u);
    EXPECT_EQ(gap.fetch.front(), 46u);
    EXPECT_EQ(gap.fetch.back(), 109u);
    EXPECT_EQ(gap.beyond, 36u);
}

TEST(EventFilter, WhereClauseOfTypes) {
    const opc_core::NodeId a{0, std::uint32_t{2782}}, b{0, std::uint32_t{2915}}, c{0, std::uint32_t{2955}};
    // Reduces each element to its operator and first operand: the index for an Or, the numeric
    // type id for an OfType. The second operand of an Or is not looked at here.
    auto shape = [](const wire::EventFilter& filter) {
        std::vector<std::pair<wire::FilterOperator, std::uint32_t>> out;  // operator, first element index or type
        for (const auto& element : filter.where_clause.elements) {
            const auto operand = wire::from_extension(element.filter_operands.front());
            std::uint32_t detail = 0;
            if (auto* e = std::get_if<wire::ElementOperand>(&*operand)) detail = e->index;
            if (auto* l = std::get_if<wire::LiteralOperand>(&*operand))
                detail = std::get<std::uint32_t>(std::get<opc_core::NodeId>(*l->value.scalar()).identifier);
            out.emplace_back(element.filter_operator, detail);
        }
        return out;
    };
    using F = wire::FilterOperator;
    // No types means no where clause at all, so events of each type pass. One type needs no Or, as
    // the next check shows.
    EXPECT_TRUE(make_event_filter({}, {}).where_clause.elements.empty());
    const std::vector<opc_core::NodeId> one{a}, three{a, b, c};
    EXPECT_EQ(shape(make_event_filter({}, one)), (std::vector<std::pair<F, std::uint32_t>>{{F::OfType, 2782}}));
    // Three types make five elements: each Or takes the type right after it and, as its other
    // side, the element after that, so the Or at 0 leads to 1 and 2 and the Or at 2 to 3 and 4.
    EXPECT_EQ(shape(make_event_filter({}, three)),
              (std::vector<std::pair<F, std::uint32_t>>{
                  {F::Or, 1}, {F::OfType, 2782}, {F::Or, 3}, {F::OfType, 2915}, {F::OfType, 2955}}));
    const auto id = condition_id_field();
    EXPECT_EQ(id.type_definition_id, (opc_core::NodeId{0, std::uint32_t{2782}}));
    // An empty path with the NodeId attribute selects the condition itself and not one of its
    // fields, which is how an event tells which condition it belongs to.
    EXPECT_TRUE(id.browse_path.empty());
    EXPECT_EQ(id.attribute_id, attribute_node_id);
    const auto active = select_field(2915, {"ActiveState", "Id"});
    ASSERT_EQ(active.browse_path.size(), 2u);
    EXPECT_EQ(active.browse_path[1].name, "Id");
}

}  // namespace
