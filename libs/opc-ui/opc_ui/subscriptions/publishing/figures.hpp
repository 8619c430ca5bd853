// The texts of the publishing pane's figures and callouts, worked out from the frame's model:
// the six key figures, the interval revision note, and the queue-overflow example with the queue
// size it suggests.
#pragma once

#include <opc_ui/subscriptions/publishing/model.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::subscriptions::publishing {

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
