// The seven places the item views show a callout, each with its kind, glyph colour, tint and the
// patterns of its texts ("{}" marks what the view fills in); the views show them through
// `show_callout` so that each use looks the same wherever it appears.
#pragma once

#include <opc_ui/views/callout.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <span>
#include <string_view>

namespace opc_ui::views {

enum class CalloutUse : std::uint8_t {
    ItemsNotGood,      // items tab: "{} of {} items are not Good."
    PublishingPaused,  // items tab
    ConnectionEnded,   // publishing pane
    IntervalRevised,   // publishing pane: the body is the faster or slower sentence
    QueueOverflow,     // publishing pane: with the "Queue size {}" button as its extra area
    MixedUnits,        // items chart
    ServerClockOff,    // server page
};

enum class CalloutTone : std::uint8_t { Info, Warn };  // the glyph colour: info text or warning

struct CalloutUseRow {
    CalloutUse use;
    CalloutKind kind;
    CalloutTone tone;
    bool tinted;
    std::string_view title;
    std::string_view body;
};

std::span<const CalloutUseRow> callout_uses();
const CalloutUseRow& callout_use(CalloutUse use);

// The use's callout in its frame, with the texts the view filled in.
void show_callout(tessel_ui::Ui& ui, CalloutUse use, std::string_view title, std::string_view body,
                  const CalloutExtra& extra = {});

}  // namespace opc_ui::views
