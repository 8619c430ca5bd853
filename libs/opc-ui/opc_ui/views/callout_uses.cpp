/*
 * Holds the look and the text patterns of the item views' callouts in one table and shows a
 * callout from it. A view reads its row with `callout_use`, fills in the patterns and hands the
 * finished texts to `show_callout`, which adds the row's kind, colour and tint. Layout and drawing
 * are left to `framed_callout`.
 */
#include <opc_ui/views/callout_uses.hpp>

#include <array>
#include <utility>

namespace opc_ui::views {
namespace {

// Row order is the enumeration's order, because the enumerator is the index: MixedUnits is 5 and
// must stay the sixth row. A changed "{}" pattern also needs its callers' arguments changed.
constexpr std::array<CalloutUseRow, 7> uses{{
    {CalloutUse::ItemsNotGood, CalloutKind::Warning, CalloutTone::Warn, true, "{} of {} items are not Good.",
     "{}. Their values are shown but never as plain numbers."},
    {CalloutUse::PublishingPaused, CalloutKind::Info, CalloutTone::Info, false, "Publishing is paused.",
     "The items keep sampling on the server; nothing is published until you resume."},
    {CalloutUse::ConnectionEnded, CalloutKind::Info, CalloutTone::Info, false, "The connection ended.",
     "These are the last numbers the session had."},
    {CalloutUse::IntervalRevised, CalloutKind::Info, CalloutTone::Info, false,
     "Publishing interval revised: {} \u2192 {}.", "{}"},
    {CalloutUse::QueueOverflow, CalloutKind::Warning, CalloutTone::Warn, true, "{} overflows its queue.",
     "Sampled every {}, published every {}: {} {} for a queue of {}. The oldest is discarded and the next value "
     "carries the Overflow bit (0x0080)."},
    {CalloutUse::MixedUnits, CalloutKind::Info, CalloutTone::Info, false, "Mixed units",
     "({}) share one axis. Pick items with one unit for a readable scale."},
    {CalloutUse::ServerClockOff, CalloutKind::Info, CalloutTone::Info, false, "The server clock is {} s {} this computer.",
     "Fine for data; certificate checks and HistoryRead time ranges use the server's clock, so a skew of minutes "
     "breaks them."},
}};

}  // namespace

std::span<const CalloutUseRow> callout_uses() { return uses; }

const CalloutUseRow& callout_use(CalloutUse use) { return uses[static_cast<std::size_t>(use)]; }

void show_callout(tessel_ui::Ui& ui, CalloutUse use, std::string_view title, std::string_view body,
                  const CalloutExtra& extra) {
    const CalloutUseRow& row = callout_use(use);
    const auto& c = ui.colours();
    CalloutSpec spec;
    spec.kind = row.kind;
    // The tone picks the colour and not the kind, so the two can be set apart from each other in
    // the table.
    spec.glyph_colour = row.tone == CalloutTone::Warn ? c.warn : c.link;
    spec.title = title;
    spec.body = body;
    spec.extra = extra;
    // The available width is left unset in the spec because `framed_callout` measures it.
    framed_callout(ui, std::move(spec), row.tinted);
}

}  // namespace opc_ui::views
