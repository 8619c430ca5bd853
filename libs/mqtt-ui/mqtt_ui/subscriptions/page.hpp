// The subscriptions tab of a connection: every subscription of the live session with what was
// asked, what the SUBACK granted, its share group, the topics it matches and their last minute's
// messages, and an inspector on the selected one that explains it and offers Unsubscribe.
#pragma once

#include <mqtt_ui/views/page_context.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::subscriptions {

// The names of the session's topics that `filter` matches, in the topic store's order; the
// `$share/<group>/` prefix is taken off first, and a filter that does not parse matches nothing.
std::vector<std::string_view> matching_topics(const mqtt_engine::ConnState& session, std::string_view filter);

struct RowStats {
    std::size_t topics = 0;
    std::uint64_t per_minute = 0;  // arrivals on those topics within the last 60,000 ms
    friend bool operator==(const RowStats&, const RowStats&) = default;
};
RowStats row_stats(const mqtt_engine::ConnState& session, std::string_view filter, std::int64_t now_ms);

// The row the selection names (an identifier asked for elsewhere first, then the filter), else row
// 0; the selection is left naming that row's filter. None without rows.
std::optional<std::size_t> settle_selection(const std::vector<mqtt_engine::SubscriptionItem>& rows, views::SubsViewState& state);

// The options byte as the SUBSCRIBE payload carries it.
std::uint8_t options_byte(const mqtt_core::SubOptions& opts);

// What the page draws of the session's topic store and packet log, worked out under the engine's
// read lock so that the page draws from a copy without them: each row's figures, the selected row
// (the selection settled) with the first of its matching topics, and its SUBSCRIBE while logged.
struct SubsFigures {
    std::vector<RowStats> stats;  // one per subscription
    std::optional<std::size_t> selected;
    std::vector<std::string> matching;  // the first `topics_listed`
    std::size_t matching_count = 0;
    std::optional<mqtt_engine::PacketRecord> subscribe;
};
SubsFigures take_figures(const mqtt_engine::ConnState& session, views::SubsViewState& state, std::int64_t now_ms);

// The page, from the figures taken of its session.
void draw(tessel_ui::Ui& ui, const views::PageContext& page, views::SubsViewState& state, const SubsFigures& figures);
// The page, its figures taken of `page.session` first.
void show(tessel_ui::Ui& ui, const views::PageContext& page, views::SubsViewState& state);

}  // namespace mqtt_ui::subscriptions
