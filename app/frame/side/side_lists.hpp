// The bodies of the problems and recordings sections: one two-line list row per entry, built from the
// plug-ins' rows and the merged connections. A click becomes an intent; the bodies change nothing.
#pragma once

#include "frame/intent.hpp"
#include "frame/side/list_row.hpp"
#include "registry/registry.hpp"

#include <halvex/records.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace halvex::frame {

// A list row with texts of its own.
struct SideListEntry {
    std::optional<tessel_ui::Colour> dot;
    std::optional<tessel_ui::Colour> fill;
    Glyph glyph;
    tessel_ui::Colour glyph_colour;
    std::string title;
    std::string subtitle;
    std::string trailing;
    std::string tooltip;  // empty for none
    bool mono_title = false;

    ListRow row() const;
};

// How a connection id reads in a list: its name and colour when a plug-in lists it, else the id
// itself without a colour.
struct ConnectionMark {
    std::string name;
    std::optional<tessel_ui::Colour> colour;
};
ConnectionMark connection_mark(const Registry& registry, std::string_view id);

// "MM:SS" of a running recording: whole minutes (never wrapped at 60) and the seconds within the
// minute; a start later than now reads 00:00.
std::string elapsed_text(std::uint64_t start_ms, std::uint64_t now_ms);

// One problem: the glyph and colour of its level (any level past warning reads as a notice), its
// title, the connection, the problem's detail after it and its note as the tooltip.
SideListEntry problem_entry(const ProblemRow& problem, const Registry& registry, const tessel_ui::theme::Colours& c);

// The recording that is running, on a faint red fill; a click stops it.
SideListEntry running_recording_entry(std::string_view connection, std::uint64_t start_ms, std::uint64_t now_ms,
                                      const Registry& registry, const tessel_ui::theme::Colours& c);

// One recording on disk: its name in monospace, then its connection and the plug-in's summary.
SideListEntry recording_entry(const ProtocolAction& recording, const Registry& registry,
                              const tessel_ui::theme::Colours& c);

using PluginProblem = std::pair<std::size_t, ProblemRow>;
using PluginRecording = std::pair<std::size_t, ProtocolAction>;

// The problems in the order given; "No problems." without any.
void problems_list(tessel_ui::Ui& ui, std::span<const PluginProblem> problems, const Registry& registry,
                   Intents& out);

// The running recording (connection id and start in ms on the clock of `now_ms`) with its "Stop
// recording" button, then the recordings on disk; a note on how to record when there is neither.
void recordings_list(tessel_ui::Ui& ui, const std::optional<std::pair<std::string, std::uint64_t>>& running,
                     std::span<const PluginRecording> recordings, const Registry& registry, std::uint64_t now_ms,
                     Intents& out);

}  // namespace halvex::frame
