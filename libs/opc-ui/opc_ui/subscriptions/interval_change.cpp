/*
 * Settles a publishing-interval change by comparing the engine's record of the subscription with
 * what was requested, and falls back to the stored answer when the record does not show it. Each
 * settled outcome adds one notice, except that a vanished connection or subscription ends
 * silently.
 */
#include <opc_ui/subscriptions/interval_change.hpp>

#include <opc_ui/subscriptions/durations.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <cmath>

namespace opc_ui::subscriptions {

namespace shared = opc_engine::engine::shared;

bool poll_interval_change(const shared::State& state, std::vector<live::ToastNotice>& notices,
                          const PendingIntervalChange& change) {
    const auto* record = state.connection(change.conn);
    const auto* subscription = record ? record->subs.subscription(change.sub) : nullptr;
    if (!subscription) return false;
    // Checked before the stored answer, so a record that shows the requested interval with a
    // revised value settles the change as taken.
    if (subscription->publishing_ms == change.requested_ms && subscription->revised_publishing_ms) {
        const double revised = *subscription->revised_publishing_ms;
        const auto requested_text = interval_text(change.requested_ms);
        const auto revised_text = interval_text(revised);
        // Asked 1000 and revised 1000.3 gives "Publishing interval 1 s"; revised to 2000 gives
        // "Publishing interval 2 s" with the requested value below it.
        if (std::abs(revised - change.requested_ms) < 0.5)
            notices.push_back({fmt::format("Publishing interval {}", requested_text), "ModifySubscription",
                               std::string(tessel_ui::icons::activity)});
        else
            notices.push_back({fmt::format("Publishing interval {}", revised_text),
                               fmt::format("requested {}, the server revised it to {}", requested_text, revised_text),
                               std::string(tessel_ui::icons::activity)});
        return false;
    }
    const auto answer = state.results.find(change.request);
    // No answer under this request id yet: the caller keeps the change and asks again.
    if (answer == state.results.end()) return true;
    const auto* failed = std::get_if<shared::Failed>(&answer->second.outcome);
    notices.push_back({fmt::format("{} keeps its interval", change.label),
                       fmt::format("ModifySubscription was refused: {}", failed ? failed->error.text : std::string()),
                       std::string(tessel_ui::icons::alert_triangle)});
    return false;
}

}  // namespace opc_ui::subscriptions
