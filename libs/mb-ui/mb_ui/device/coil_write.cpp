/*
 * Turns the log entry of one coil request into what the user reads: coil_write_outcome finds and
 * classifies it, coil_write_status words that result as a line of text, and coil_toast words the
 * message. The functions keep no state, so they can be called again each frame.
 */
#include <mb_ui/device/coil_write.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::device {

using mb_engine::model::WriteResult;

CoilWriteOutcome coil_write_outcome(std::optional<std::uint64_t> id, const std::deque<mb_engine::model::WriteEntry>& log) {
    if (!id) return {CoilWriteOutcome::None{}};
    // Searched from the back, so the newest entry with this id counts.
    const auto entry = std::find_if(log.rbegin(), log.rend(), [&](const auto& e) { return e.request_id == *id; });
    if (entry == log.rend()) return {CoilWriteOutcome::NotFinished{}};
    const auto& result = entry->result.value;
    if (const auto* e = std::get_if<WriteResult::Error>(&result)) return {CoilWriteOutcome::Failed{e->text}};
    // Microseconds are rounded up: 2000 gives 2 ms, 2001 gives 3. Widening first keeps the added
    // 999 from wrapping.
    if (const auto* w = std::get_if<WriteResult::Written>(&result))
        return {CoilWriteOutcome::Done{std::nullopt, (std::uint64_t{w->latency_us} + 999) / 1000}};
    if (const auto* r = std::get_if<WriteResult::ReadBack>(&result))
        return {CoilWriteOutcome::Done{r->words, (std::uint64_t{r->latency_us} + 999) / 1000}};
    // Any other kind of result counts as pending.
    return {CoilWriteOutcome::NotFinished{}};
}

// None and NotFinished both end in the "Sending" line, so the text means something only while a
// write is tracked.
CoilWriteStatus coil_write_status(const CoilWriteOutcome& outcome, std::uint8_t unit) {
    if (const auto* f = std::get_if<CoilWriteOutcome::Failed>(&outcome.value)) return {true, true, "Write failed: " + f->text};
    if (const auto* d = std::get_if<CoilWriteOutcome::Done>(&outcome.value)) {
        std::string text = fmt::format("Unit {} echoed the request · {} ms", unit, d->ms);
        // The first word decides, nonzero meaning ON; an empty read-back adds nothing.
        if (d->read_back && !d->read_back->empty()) text += d->read_back->front() ? " · read back ON" : " · read back OFF";
        return {true, false, std::move(text)};
    }
    return {false, false, fmt::format("Sending FC05 to unit {}…", unit)};
}

halvex::request::ShowToast coil_toast(std::string_view register_name, bool on, bool failed, std::uint8_t unit) {
    const std::string_view state = on ? "ON" : "OFF";
    return {failed ? fmt::format("{} not switched {}", register_name, state) : fmt::format("{} → {}", register_name, state),
            fmt::format("FC05 to unit {}", unit), std::string(failed ? tessel_ui::icons::x_circle : tessel_ui::icons::check_circle_2)};
}

}  // namespace mb_ui::device
