// A repaint that lands after a deadline rather than just before it.
//
// A toolkit that starts a frame early by its predicted frame time would draw a clock just before the
// second turns; the delay therefore adds that time back, plus 2 ms.
#pragma once

#include <hvx_core/log.hpp>
#include <hvx_core/panic.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <source_location>

namespace hvx_core {

// max(seconds, 0) + max(predicted frame time, 0) + 2 ms, a NaN on either side counting as 0.
inline std::chrono::nanoseconds repaint_delay(double seconds, double predicted_frame_seconds) {
    auto non_negative = [](double v) { return std::isnan(v) || v < 0 ? 0.0 : v; };
    // A day is far beyond any delay a caller means; the cap keeps the conversion in range.
    constexpr double longest = 86400.0;
    double total = std::min(non_negative(seconds), longest) + std::min(non_negative(predicted_frame_seconds), longest) +
                   0.002;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::ceil(total * 1e9)));
}

// Asks `ctx` for one repaint no earlier than `seconds` from now. `Context` is the toolkit's context
// (tessel_ui::Context): anything with request_repaint_at(steady_clock::time_point). Its frames start
// when a deadline passes, never early, so the predicted frame time is 0 here. The caller's location
// is the repaint's cause, visible in the trace log.
template <class Context>
void repaint_after(Context& ctx, double seconds, std::source_location where = std::source_location::current()) {
    const auto delay = repaint_delay(seconds, 0.0);
    HVX_TRACE("hvx_core::repaint", "repaint requested", {"cause", location_text(where)},
              {"delay_ms", std::chrono::duration<double, std::milli>(delay).count()});
    ctx.request_repaint_at(std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(delay));
}

}  // namespace hvx_core
