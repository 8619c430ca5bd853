/*
 * Looks up the answer to a pending read and turns it into rows and a toast. Until the request
 * appears in the engine's results, poll_read_now touches neither output list; a failure then adds
 * a toast alone, while values add a toast and a ReadResult whose rows come from read_row.
 */
#include <opc_ui/subscriptions/read_now.hpp>

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/value.hpp>
#include <opc_core/codec/text/datetime_scale.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace opc_ui::subscriptions {

namespace shared = opc_engine::engine::shared;

namespace {

state::ReadRow read_row(const shared::ReadValue& read, opc_engine::ItemHandle handle) {
    const auto& v = read.value;
    state::ReadRow row;
    if (v.value) row.value = *v.value;
    row.server_time_ms = v.server_timestamp ? unix_ms(*v.server_timestamp) : 0;
    // A missing source timestamp takes the server's time; with neither, both fields are 0.
    row.source_time_ms = v.source_timestamp ? unix_ms(*v.source_timestamp) : row.server_time_ms;
    row.handle = handle;
    row.status = v.status.value_or(0);
    return row;
}

std::int64_t elapsed_ms(shared::Clock::time_point sent, shared::Clock::time_point answered) {
    // Keeps the toast from showing a negative duration.
    if (answered <= sent) return 0;
    return std::chrono::duration_cast<std::chrono::milliseconds>(answered - sent).count();
}

}  // namespace

std::int64_t unix_ms(std::int64_t ticks) {
    // Rounded towards minus infinity, so that a time before 1601 stays on its own millisecond.
    namespace text = opc_core::codec::text;
    // Integer division truncates towards zero, so a negative remainder takes one more off: -1 tick
    // gives 0 - 1 = -1 ms, while -10,000 ticks leave no remainder and also give -1 ms.
    const std::int64_t whole = ticks / text::ticks_per_ms - (ticks % text::ticks_per_ms < 0 ? 1 : 0);
    return whole - text::unix_epoch_ms;
}

bool poll_read_now(const shared::State& state, std::vector<state::ReadResult>& results,
                   std::vector<live::ToastNotice>& notices, const PendingRead& read) {
    const auto found = state.results.find(read.request);
    if (found == state.results.end()) return true;
    const auto& entry = found->second;
    if (const auto* failed = std::get_if<shared::Failed>(&entry.outcome)) {
        notices.push_back({"Read now failed", failed->error.text, std::string(tessel_ui::icons::alert_triangle)});
        return false;
    }
    const auto* values = std::get_if<shared::Values>(&entry.outcome);
    if (!values) return false;
    // Values and handles are matched by index, so the shorter list bounds the loop and neither is
    // read past its end.
    const std::size_t n = std::min(values->values.size(), read.handles.size());
    state::ReadResult result{read.connection, {}, read.sub};
    result.rows.reserve(n);
    std::size_t bad = 0;
    for (std::size_t i = 0; i < n; ++i) {
        result.rows.push_back(read_row(values->values[i], read.handles[i]));
        if (opc_core::is_bad(result.rows.back().status)) ++bad;
    }
    const auto ms = elapsed_ms(read.sent_at, entry.stored_at);
    notices.push_back({fmt::format("Read {} values in {} ms", n, ms),
                       bad > 0 ? fmt::format("{} of them Bad; the grid shows their status", bad)
                               : std::string("One Read, MaxAge 0, TimestampsToReturn Both"),
                       std::string(tessel_ui::icons::refresh_cw)});
    results.push_back(std::move(result));
    return false;
}

}  // namespace opc_ui::subscriptions
