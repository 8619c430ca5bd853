// Engine records of a session's publish loop made by hand: a connection with subscriptions, their
// message logs and items at given ages before a fixed now, as the engine's delivery writes them.
#pragma once

#include <opc_ui/subscriptions/publishing/model.hpp>

#include <opc_engine/engine/shared.hpp>

#include <chrono>
#include <cstdint>
#include <optional>

namespace opc_ui_test {

namespace shared = opc_engine::engine::shared;
using namespace std::chrono_literals;

struct PublishRecord {
    // Far enough from the clock's zero that subtracting a message's age stays positive for ages up
    // to 1000 hours.
    std::chrono::steady_clock::time_point now{std::chrono::hours(1000)};
    std::int64_t wall_ms = 1'766'000'000'000;  // a whole second
    shared::ConnRecord record;

    PublishRecord() {
        record.conn = opc_engine::ConnId{3};
        record.state = shared::ConnState::Connected;
    }

    // Both values stand for the same instant, which lets an age on the steady clock be turned into
    // a wall time.
    opc_ui::subscriptions::publishing::ModelClock clock() const { return {now, wall_ms}; }

    // A revised interval means the server has answered, so the subscription is Active; without one
    // it stays Pending. Don't hold the returned reference across another add_sub, which may move
    // the elements: fetch it again with sub(i).
    shared::SubState& add_sub(std::uint32_t id, double requested_ms, std::optional<double> revised_ms = std::nullopt) {
        shared::SubState sub;
        sub.sub = opc_engine::SubId{id};
        sub.publishing_ms = requested_ms;
        sub.revised_publishing_ms = revised_ms;
        sub.state = revised_ms ? shared::RecordState::Active : shared::RecordState::Pending;
        record.subs.subscriptions.push_back(std::move(sub));
        return record.subs.subscriptions.back();
    }
    shared::SubState& sub(std::size_t i = 0) { return record.subs.subscriptions[i]; }

    // A message `age` before now; keep-alives carry no values.
    shared::MessageRecord& message(shared::SubState& sub, std::chrono::steady_clock::duration age, std::uint32_t seq,
                                   std::size_t values, std::uint32_t overflows = 0, bool republished = false,
                                   std::optional<std::uint32_t> status_change = std::nullopt) {
        // Entries stand in the order of the calls, whatever their ages; nothing is sorted here.
        sub.message_log.push_back({now - age, seq, values, overflows, status_change, republished});
        return sub.message_log.back();
    }

    shared::ItemState& item(shared::SubState& sub, std::uint32_t handle, double sampling_ms, std::uint32_t queue) {
        shared::ItemState item;
        item.handle = opc_engine::ItemHandle{handle};
        item.sampling_ms = sampling_ms;
        item.queue_size = queue;
        sub.items.push_back(std::move(item));
        // The index has to be rebuilt after each push, or lookups would not know the new item.
        sub.rebuild_index();
        return sub.items.back();
    }

    // Publish responses belong to the connection's traffic, not to one subscription.
    void answer(std::chrono::steady_clock::duration age, std::optional<std::chrono::steady_clock::duration> wait) {
        record.traffic.publish_responses.push_back({now - age, wait});
    }

    // The subscription must have been added already, and the build must yield a model, because the
    // result is dereferenced unchecked.
    opc_ui::subscriptions::publishing::PublishingModel model(std::size_t sub_index = 0) const {
        return *opc_ui::subscriptions::publishing::build_model(record, record.subs.subscriptions[sub_index].sub, clock());
    }
};

}  // namespace opc_ui_test
