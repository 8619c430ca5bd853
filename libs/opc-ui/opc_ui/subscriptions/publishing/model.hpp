// What the publishing pane draws in one frame: a copy of one subscription's publish loop taken
// from the engine's record under its read lock, with the figures worked out from it. Nothing here
// refers to engine data once the copy is made, so the engine goes on writing while the pane draws.
//
// Then the texts of the pane's figures and callouts, worked out from the frame's model
// (subscriptions/publishing/figures.cpp): the six key figures, the interval revision note, and the
// queue-overflow example with the queue size it suggests.
#pragma once

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/ids.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::subscriptions::publishing {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

enum class MessageKind : std::uint8_t { DataChange = 0, KeepAlive = 1, StatusChange = 2 };

// No message yet, in the last message's republished field.
inline constexpr std::uint8_t no_message = 2;

// The subscription's state codes; other values: requested or live.
inline constexpr std::uint32_t state_refused = 2;
inline constexpr std::uint32_t state_ended = 3;

// One publish message of a lane: when it arrived, how long its PublishRequest was held (when the
// traffic says), and what it carried.
struct LaneEvent {
    Instant at;
    std::optional<Duration> latency;
    std::uint32_t sequence = 0;
    std::uint32_t values = 0;
    std::uint32_t overflow_values = 0;
    std::uint8_t republished = 0;
    MessageKind kind = MessageKind::DataChange;
};

// One subscription of the session with its messages of the last 11 s, oldest first.
struct TimelineLane {
    opc_engine::SubId sub;
    std::vector<LaneEvent> events;
};

// One monitored item of the subscription.
struct PublishingRow {
    std::uint8_t revised_known = 0;
    double revised_sampling_ms = 0;
    std::uint32_t revised_queue_size = 0;
    std::uint8_t values_known = 0;
    double requested_sampling_ms = 0;  // negative: the publishing interval
    std::uint32_t requested_queue_size = 0;
    std::uint64_t values_last_minute = 0;
    std::uint64_t overflow_count = 0;  // since the item was created
    std::uint32_t client_handle = 0;
    std::uint8_t overflowed_recently = 0;
};

struct PublishingModel {
    double requested_ms = 0;
    std::uint8_t revised_known = 0;
    double revised_ms = 0;
    std::optional<std::uint32_t> requested_keep_alive;
    std::optional<std::uint32_t> revised_keep_alive;
    std::optional<std::uint32_t> requested_lifetime;
    std::optional<std::uint32_t> revised_lifetime;
    std::uint32_t max_notifications = 0;
    std::uint8_t publishing_enabled = 1;
    std::uint8_t priority = 0;
    std::vector<TimelineLane> lanes;
    std::vector<Instant> sends;  // PublishRequests of the last 11 s, oldest first
    std::vector<PublishingRow> rows;
    std::uint32_t last_message_known = 0;
    std::uint32_t sequence_figure = 0;
    std::uint32_t state = 0;
    std::uint32_t refusal_status = 0;
    Instant now;
    std::optional<Duration> latency_mean;
    std::optional<Duration> latency_p95;
    std::uint64_t session_subscriptions = 0;
    std::uint32_t outstanding = 0;
    std::uint64_t last_wall_ms = 0;
    std::uint32_t last_sequence = 0;
    MessageKind last_kind = MessageKind::DataChange;
    std::uint8_t last_republished = no_message;
    double notifications_per_s = 0;
    std::uint32_t data_messages = 0;
    std::uint32_t keep_alive_messages = 0;
    std::uint32_t republished_messages = 0;
    std::uint32_t values = 0;
    std::uint32_t overflow_values = 0;
};

// The two clocks a model is built on: the monotonic one and the wall clock in Unix ms.
struct ModelClock {
    Instant now;
    std::int64_t wall_ms = 0;
};

// The interval in effect: the revised one once the server answered, else the requested one.
double effective_interval_ms(const PublishingModel& model);

// 3 x the interval in effect, at most an hour, at least 10 s.
Duration recent_window(double effective_ms);

// A logged message's kind: a status change, a keep-alive (no values), else a data change.
MessageKind kind_of(const opc_engine::engine::shared::MessageRecord& message);

// The model of subscription `sub` of the connection's record; none when the record has no such
// subscription.
std::optional<PublishingModel> build_model(const opc_engine::engine::shared::ConnRecord& record, opc_engine::SubId sub,
                                           ModelClock clock);

// The same under the engine state's read lock, which is released before this returns; none when
// the engine knows no such connection or subscription.
std::optional<PublishingModel> copy_model(const opc_engine::engine::shared::Shared& shared, opc_engine::ConnId conn,
                                          opc_engine::SubId sub, ModelClock clock);

// The figures' texts.

// An interval in whole ms as digits alone: the nearest integer clamped to 32 bits; 0 for what is
// not a finite number of at least 0.
std::uint32_t whole_ms(double ms);
std::string interval_digits(double ms);
// The same as "250 ms", "1.5 s", "2 min".
std::string ms_text(double ms);

struct CountFigure {
    std::string value;
    std::string note;
};

// A granted count as the time it spans at `interval_ms`: "5 s" with "10 × 500 ms"; without a
// count "-" with "not answered yet".
CountFigure count_figure(std::optional<std::uint32_t> count, std::string_view interval_text, double interval_ms);

struct Figure {
    std::string_view label;
    std::string_view glyph;
    std::string value;
    std::string note;
    bool highlight = false;
};

// Publishing, Keep-alive, Lifetime, Notifications, Sequence and Queue overflow.
std::array<Figure, 6> publishing_figures(const PublishingModel& model);

// Whether the server's interval differs from the requested one by half a millisecond or more.
bool interval_revised(const PublishingModel& model);

struct CalloutTexts {
    std::string title;
    std::string body;
};

// "Publishing interval revised: {} → {}." with the faster or slower sentence; none unless revised.
std::optional<CalloutTexts> revision_texts(const PublishingModel& model);

// max(1, ⌈P ÷ S⌉), 1 when either is not above 0.
std::uint32_t samples_per_publish(double publishing_ms, double sampling_ms);
// The queue that holds a publish's samples: max(n + 1, Q + 1), at most 1000.
std::uint32_t suggested_queue_size(std::uint32_t samples, std::uint32_t queue);

struct OverflowExample {
    std::size_t row = 0;  // in grid order
    std::uint32_t client_handle = 0;
    std::uint32_t queue_size = 0;  // the one suggested
    CalloutTexts texts;
};

// The item's display name by client handle, none when the snapshot does not know it.
using ItemName = std::function<std::optional<std::string>(std::uint32_t handle)>;

// The first row that overflowed within the recent window, with its callout's texts.
std::optional<OverflowExample> overflow_example(const PublishingModel& model, const ItemName& name_of);

}  // namespace opc_ui::subscriptions::publishing
