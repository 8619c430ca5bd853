/*
 * Words the title of the clock callout from a signed offset and draws it, taking both texts from
 * the same callout_use row.
 */
#include <opc_ui/server/clock_note.hpp>

#include <opc_ui/views/callout_uses.hpp>

#include <fmt/format.h>


namespace opc_ui::server {

std::string skew_seconds(std::int64_t offset_ms) {
    // Through unsigned so that the most negative offset has a size too.
    const std::uint64_t size = offset_ms < 0 ? 0 - static_cast<std::uint64_t>(offset_ms) : static_cast<std::uint64_t>(offset_ms);
    return fmt::format("{:.1f}", static_cast<double>(size) / 1000.0);
}

std::optional<std::string> clock_note_title(std::optional<std::int64_t> offset_ms) {
    // Compared on both sides rather than through an absolute value, which the most negative offset
    // lacks. 1000 gives no title; 1001 gives one reading 1.0.
    if (!offset_ms || (*offset_ms < clock_note_from_ms && *offset_ms > -clock_note_from_ms)) return std::nullopt;
    const views::CalloutUseRow& use = views::callout_use(views::CalloutUse::ServerClockOff);
    // The template is known only at run time; it receives the seconds first, then the direction.
    return fmt::format(fmt::runtime(use.title), skew_seconds(*offset_ms), *offset_ms > 0 ? "ahead of" : "behind");
}

void clock_note(tessel_ui::Ui& ui, std::string_view title) {
    views::show_callout(ui, views::CalloutUse::ServerClockOff, title, views::callout_use(views::CalloutUse::ServerClockOff).body);
}

}  // namespace opc_ui::server
