// The subscription inspector beside the publishing grid: what CreateSubscription asked for and
// what the server granted, and how the session's publish loop is doing. Drawn from the frame's
// model alone; it queues nothing.
#pragma once

#include <opc_ui/subscriptions/publishing/model.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/granted.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::subscriptions::publishing {

// One piece of a property's value: kind 0 in the text colour, 1 muted.
struct Segment {
    std::string text;
    std::uint8_t kind = 0;
    friend bool operator==(const Segment&, const Segment&) = default;
};

struct PropertyRow {
    std::string_view label;
    std::vector<Segment> value;
};

// The three rows of the CreateSubscription table; the texts are owned by the returned value.
struct GrantedRows {
    std::array<std::string, 6> texts;  // requested and granted, per row
    std::array<tessel_ui::widgets::granted::GrantedRow, 3> rows;
};
void granted_rows(const PublishingModel& model, GrantedRows& out);

// MaxNotificationsPerPublish, Priority and PublishingEnabled.
std::vector<PropertyRow> request_rows(const PublishingModel& model);
// Outstanding Publish, Publish latency, Last message and Republished.
std::vector<PropertyRow> session_rows(const PublishingModel& model);

// A duration as "4.3 ms", "13 ms" or "1.5 s".
std::string latency_text(Duration d);

// The interval in effect times the revised LifetimeCount: how long the server waits for a
// PublishRequest before it deletes the subscription; none without a revised count.
std::optional<std::string> lifetime_text(const PublishingModel& model);

tessel_ui::TextJob value_job(std::span<const Segment> segments, const tessel_ui::theme::Colours& colours);
void property_row(tessel_ui::Ui& ui, std::string_view label, tessel_ui::TextJob value, tessel_ui::Colour line,
                  tessel_ui::Colour label_colour);

void subscription_inspector(tessel_ui::Ui& ui, const PublishingModel& model, std::string_view conn_name);
void subscription_inspector_footer(tessel_ui::Ui& ui);

}  // namespace opc_ui::subscriptions::publishing
