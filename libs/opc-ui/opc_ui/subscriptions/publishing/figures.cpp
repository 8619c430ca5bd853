/*
 * Works out the figures and callout texts of the publishing page from one PublishingModel.
 * Intervals stay doubles while they are multiplied or divided and are rounded to whole
 * milliseconds only for display, through whole_ms. publishing_figures always returns its six
 * entries, with placeholders for what is not known yet, while the two callout functions return
 * nothing when there is nothing to tell.
 */
#include <opc_ui/subscriptions/publishing/model.hpp>

#include <opc_ui/views/texts.hpp>
#include <opc_ui/views/callout.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace opc_ui::subscriptions::publishing {
namespace {

namespace icons = tessel_ui::icons;
// A double holds this value exactly, so comparing against it is exact too.
constexpr double u32_top = std::numeric_limits<std::uint32_t>::max();

// Stays at the maximum instead of wrapping to 0, which would turn a huge queue into a tiny
// suggestion.
std::uint32_t saturating_add_one(std::uint32_t n) { return n == std::numeric_limits<std::uint32_t>::max() ? n : n + 1; }

// The note has three states: no answer yet, answered as requested, and answered with another
// interval. Only the last sets the figure's closing flag.
Figure publishing_figure(const PublishingModel& m) {
    const double requested = m.requested_ms;
    std::string note = "requested, not answered yet";
    if (m.revised_known == 1)
        note = interval_revised(m) ? fmt::format("requested {} · revised", ms_text(requested)) : "as requested";
    return {"Publishing", icons::timer, ms_text(effective_interval_ms(m)), std::move(note), interval_revised(m)};
}

Figure notifications_figure(const PublishingModel& m) {
    std::string note = m.republished_messages > 0
                           ? fmt::format("{} data · {} keep-alive · {} republished · last 60 s", m.data_messages,
                                         m.keep_alive_messages, m.republished_messages)
                           : fmt::format("{} data · {} keep-alive · last 60 s", m.data_messages, m.keep_alive_messages);
    return {"Notifications", icons::list, fmt::format("{:.1f}/s", m.notifications_per_s), std::move(note), false};
}

}  // namespace

// NaN, both infinities and negative values give 0; 99.5 gives 100. The upper bound is tested
// before the cast because converting an out-of-range double to an integer is undefined.
std::uint32_t whole_ms(double ms) {
    if (!std::isfinite(ms) || ms < 0) return 0;
    const double rounded = std::round(ms);
    return rounded >= u32_top ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(rounded);
}

std::string interval_digits(double ms) { return std::to_string(whole_ms(ms)); }

std::string ms_text(double ms) { return views::format_ms(whole_ms(ms)); }

CountFigure count_figure(std::optional<std::uint32_t> count, std::string_view interval_text, double interval_ms) {
    if (!count) return {"-", "not answered yet"};
    const double product = interval_ms * static_cast<double>(*count);
    const std::uint32_t spans = std::isfinite(product) && product > 0 ? whole_ms(product) : 0;
    return {views::format_ms(spans), fmt::format("{} × {}", *count, interval_text)};
}

// Differences under half a millisecond do not count: 100 answered with 100.4 is as requested, 100
// answered with 100.5 is revised. Before an answer it is false.
bool interval_revised(const PublishingModel& m) {
    return m.revised_known == 1 && std::abs(m.revised_ms - m.requested_ms) >= 0.5;
}

std::array<Figure, 6> publishing_figures(const PublishingModel& m) {
    // Both count figures and their notes are based on this one interval, so they agree with the
    // publishing figure.
    const double interval = effective_interval_ms(m);
    const std::string interval_text = ms_text(interval);
    const CountFigure keep_alive = count_figure(m.revised_keep_alive, interval_text, interval);
    const CountFigure lifetime = count_figure(m.revised_lifetime, interval_text, interval);
    return {{
        publishing_figure(m),
        {"Keep-alive", icons::activity, keep_alive.value, fmt::format("{} · MaxKeepAliveCount", keep_alive.note), false},
        {"Lifetime", icons::clock, lifetime.value, fmt::format("{} · ≥ 3 × keep-alive", lifetime.note), false},
        notifications_figure(m),
        {"Sequence", icons::hash, m.last_message_known == 1 ? std::to_string(m.sequence_figure) : "-",
         "last sequence number used", false},
        {"Queue overflow", icons::alert_triangle, std::to_string(m.overflow_values), "overflow flags · last 60 s",
         m.overflow_values > 0},
    }};
}

// The body depends on the direction: 100 asked and 500 given says the server will not go faster,
// 500 asked and 100 given that it will not go slower. The title comes from a table at run time,
// hence fmt::runtime, and takes the requested text before the revised one.
std::optional<CalloutTexts> revision_texts(const PublishingModel& m) {
    if (!interval_revised(m)) return std::nullopt;
    const std::string requested = ms_text(m.requested_ms);
    const std::string revised = ms_text(m.revised_ms);
    const views::CalloutUseRow& use = views::callout_use(views::CalloutUse::IntervalRevised);
    const std::string body =
        whole_ms(m.requested_ms) < whole_ms(m.revised_ms)
            ? fmt::format("The server will not publish faster than {} here; sample faster and queue (each notification "
                          "then carries several values per item).",
                          revised)
            : fmt::format("The server will not publish slower than {} here; ask for the rate you need, or take the server's.",
                          revised);
    return CalloutTexts{fmt::format(fmt::runtime(use.title), requested, revised), body};
}

// Publishing at 1000 ms with sampling at 300 ms gives 3.33, rounded up to 4. Sampling slower than
// publishing gives 1. The negated comparisons also catch NaN, and a quotient too large for the
// type is capped before the cast.
std::uint32_t samples_per_publish(double publishing_ms, double sampling_ms) {
    if (!(publishing_ms > 0) || !(sampling_ms > 0)) return 1;
    const double n = std::ceil(publishing_ms / sampling_ms);
    if (!std::isfinite(n) || n >= u32_top) return std::numeric_limits<std::uint32_t>::max();
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(n));
}

// One more than the larger of the two, up to 1000: 4 samples with a queue of 1 suggest 5, with a
// queue of 10 they suggest 11.
std::uint32_t suggested_queue_size(std::uint32_t samples, std::uint32_t queue) {
    return std::min<std::uint32_t>(std::max(saturating_add_one(samples), saturating_add_one(queue)), 1000);
}

// Explains the first row, in model order, whose recent-overflow flag is 1.
std::optional<OverflowExample> overflow_example(const PublishingModel& m, const ItemName& name_of) {
    const auto found = std::ranges::find(m.rows, std::uint8_t{1}, &PublishingRow::overflowed_recently);
    if (found == m.rows.end()) return std::nullopt;
    const PublishingRow& row = *found;
    const double publishing = effective_interval_ms(m);
    // The server's answer takes precedence over the request. An interval that is not positive is
    // replaced by the publishing interval, which makes it one sample per publish.
    double sampling = row.revised_known == 1 ? row.revised_sampling_ms : row.requested_sampling_ms;
    if (!(sampling > 0)) sampling = publishing;
    const std::uint32_t queue = row.revised_known == 1 ? row.revised_queue_size : row.requested_queue_size;
    const std::uint32_t n = samples_per_publish(publishing, sampling);
    const views::CalloutUseRow& use = views::callout_use(views::CalloutUse::QueueOverflow);
    const std::string name = name_of(row.client_handle).value_or(fmt::format("Item {}", row.client_handle));
    CalloutTexts texts{fmt::format(fmt::runtime(use.title), name),
                       fmt::format(fmt::runtime(use.body), ms_text(sampling), ms_text(publishing), n,
                                   n == 1 ? "sample" : "samples", queue)};
    // The position is an index into m.rows and holds only as long as those rows keep their order.
    return OverflowExample{static_cast<std::size_t>(found - m.rows.begin()), row.client_handle,
                           suggested_queue_size(n, queue), std::move(texts)};
}

}  // namespace opc_ui::subscriptions::publishing
