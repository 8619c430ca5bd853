/*
 * Matches the alarm actions a connection still waits for with the engine's results and turns each
 * answer found into a toast notice. The overload for the whole link holds the read lock while the
 * one for a single entry moves answered actions out of the pending list, and it marks the
 * collected request ids as taken afterwards. The wording is chosen by the kind of outcome first
 * and, for a condition call, by its status code.
 */
#include <opc_ui/alarms/results.hpp>

#include <opc_ui/alarms/condition_method.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/value.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::alarms {

namespace shared = opc_engine::engine::shared;
namespace icons = tessel_ui::icons;

namespace {

// The refusals that mean the row showed an old state of the condition: the engine refreshes the
// conditions after them, so the next try finds the current one.
bool stale_row(std::uint32_t status) {
    // The upper 16 bits of a status name the error and the lower 16 carry extra flags, so the
    // shift makes 0x809A0000 and 0x809A0400 both compare as 0x809A.
    const std::uint32_t code = status >> 16;
    return code == 0x809A || code == 0x80D0 || code == 0x80CF;  // EventIdUnknown, AlreadyConfirmed, AlreadyAcked
}

live::ToastNotice status_outcome(const live::PendingAction& action, const std::string& prefix, std::uint32_t status) {
    if (opc_core::is_good(status)) {
        if (action.action == alarms::condition_refresh_action)
            return {std::string(alarms::condition_refresh_action), "RefreshStart, the retained conditions, RefreshEnd",
                    std::string(icons::refresh_cw)};
        // Any good action that is neither a refresh nor "Confirm" is worded as an acknowledge, so
        // a new action name needs its own case above this.
        return {action.action == "Confirm" ? "Confirmed" : "Acknowledged", prefix + "Good",
                std::string(icons::check_check)};
    }
    return {action.action + " refused",
            fmt::format("{}{} 0x{:08X}.{}", prefix, opc_core::codec::text::status_code_text(status).view(), status,
                        stale_row(status) ? " The row is refreshing; try again." : ""),
            std::string(icons::alert_triangle)};
}

}  // namespace

live::ToastNotice alarm_outcome(const live::PendingAction& action, const shared::Outcome& answer) {
    const std::string prefix = action.subject.empty() ? std::string() : action.subject + " · ";
    return std::visit(hvx_core::overloaded{
                          [&](const shared::Failed& failed) {
                              return live::ToastNotice{action.action + " failed", prefix + failed.error.text,
                                                       std::string(icons::alert_triangle)};
                          },
                          [&](const shared::ConditionCalled& called) {
                              return status_outcome(action, prefix, called.status);
                          },
                          [&](const auto&) {
                              // Takes the outcome kinds not named above; the visit would not
                              // compile if one were left without a handler.
                              return live::ToastNotice{action.action, "Done", std::string(icons::info)};
                          },
                      },
                      answer);
}

void take_alarm_results(live::LiveEntry& entry, const shared::State& engine,
                        std::vector<opc_engine::RequestId>& answered) {
    // The predicate also builds the notice and notes the id, so it relies on being called exactly
    // once per action. An action without an answer leaves before any of that and is looked up
    // again on the next call.
    std::erase_if(entry.pending_actions, [&](const live::PendingAction& action) {
        const auto answer = engine.results.find(action.request);
        if (answer == engine.results.end()) return false;
        entry.notices.push_back(alarm_outcome(action, answer->second.outcome));
        answered.push_back(action.request);
        return true;
    });
}

void take_alarm_results(live::LiveLink& live) {
    if (!live.shared) return;
    std::vector<opc_engine::RequestId> answered;
    live.shared->read([&](const shared::State& engine) {
        for (live::LiveEntry& entry : live.live_entries) take_alarm_results(entry, engine, answered);
    });
    // The read callback sees the engine's state as const and cannot remove answers itself, so the
    // ids are carried out of it in a list.
    live.shared->mark_taken(answered);
}

}  // namespace opc_ui::alarms
