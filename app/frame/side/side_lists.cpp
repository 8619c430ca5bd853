/*
 * Turns problems and recordings into list rows and reports the clicks on them as intents. The
 * entry functions draw nothing: they look up the connection with `connection_mark`, choose glyph
 * and colours and fill a `SideListEntry`, which `draw` converts with `row()` and shows.
 * `problems_list` and `recordings_list` do this afresh for each row on every call, and a click
 * pushes a `Navigate` with the plug-in index that came paired with the row. The running recording
 * stands apart, with a button that pushes `ToggleRecording`.
 */
#include "frame/side/side_lists.hpp"

#include "app_helpers/colour.hpp"

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace halvex::frame {

namespace icons = tessel_ui::icons;
using tessel_ui::Colour;
using tessel_ui::Ui;

namespace {

// Scales the theme's `bad` colour for the running row's fill, so that the glyph in the full colour
// still stands out on it.
constexpr float running_fill_opacity = 0.09f;

// Draws the entry in a scope of its own (titles may repeat) and gives its response, with the
// tooltip shown while the pointer rests on it.
tessel_ui::Response draw(Ui& ui, const SideListEntry& entry, std::size_t index) {
    const tessel_ui::Response r = [&] {
        const tessel_ui::IdScope scope{int(index)};
        return list_row(ui, entry.row());
    }();
    if (!entry.tooltip.empty()) tessel_ui::chrome::tooltip(r, entry.tooltip, tessel_ui::chrome::TooltipPlacement::right());
    return r;
}

// The "Stop recording" button under the running recording's row, on the row's fill and level with
// its texts; gives whether it was pressed.
bool stop_recording_button(Ui& ui, const std::optional<Colour>& fill) {
    constexpr float text_column = 36;  // where the list row's texts start
    constexpr float strip_height = 32;  // the small button and 8 points under it
    // The strip is allocated at full width and painted with the row's fill, so row and button read
    // as one block; only the child area for the button is indented.
    const tessel_ui::Rect strip = ui.allocate({ui.available_width(), strip_height}, tessel_ui::Sense::Hover).rect;
    if (fill) ui.painter().rect_filled(strip, 0, *fill);
    bool pressed = false;
    ui.child(tessel_ui::Rect({strip.min.x + text_column, strip.min.y}, strip.max), [&](Ui& inner) {
        tessel_ui::widgets::ButtonSpec stop;
        stop.icon = icons::square;
        stop.label = "Stop recording";
        stop.kind = tessel_ui::widgets::ButtonKind::Danger;
        stop.small = true;
        pressed = tessel_ui::widgets::button(inner, stop).clicked_or_activated();
    });
    return pressed;
}

}  // namespace

// `dot` becomes the row's chip and `trailing` its extra text. The tooltip is not carried over,
// because `draw` attaches it to the response itself.
ListRow SideListEntry::row() const {
    ListRow row;
    row.chip = dot;
    row.fill = fill;
    row.glyph = glyph;
    row.glyph_colour = glyph_colour;
    row.title = title;
    row.subtitle = subtitle;
    row.extra = trailing;
    row.mono_title = mono_title;
    return row;
}

ConnectionMark connection_mark(const Registry& registry, std::string_view id) {
    // The id is checked against the index before the summary is asked for, and a miss in either
    // falls back to the bare id.
    const ConnectionSummary* summary = registry.index_of_connection(id) ? registry.summary(id) : nullptr;
    if (!summary) return {std::string(id), std::nullopt};
    return {summary->name, Colour::argb(parse_hex_colour(summary->color))};
}

std::string elapsed_text(std::uint64_t start_ms, std::uint64_t now_ms) {
    // The comparison guards the unsigned subtraction, which would otherwise wrap to a huge number
    // when the start lies ahead of now. Parts of a second are dropped: 3,725,900 ms give 3725 s,
    // shown as 62:05. Two digits are only the minimum, so 100 minutes read 100:00.
    const std::uint64_t seconds = now_ms > start_ms ? (now_ms - start_ms) / 1000 : 0;
    return ::fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

// The glyph and its colour tell the level, while the dot tells the connection; an unlisted
// connection leaves the dot unset and puts its id in the subtitle.
SideListEntry problem_entry(const ProblemRow& problem, const Registry& registry, const tessel_ui::theme::Colours& c) {
    ConnectionMark mark = connection_mark(registry, problem.connection_id);
    SideListEntry entry;
    switch (problem.level) {
        case ProblemLevel::Error:
            entry.glyph = icons::x_circle;
            entry.glyph_colour = c.bad;
            break;
        case ProblemLevel::Warning:
            entry.glyph = icons::alert_triangle;
            entry.glyph_colour = c.warn;
            break;
        default:
            entry.glyph = icons::info;
            entry.glyph_colour = c.link;  // the notice blue
            break;
    }
    entry.dot = mark.colour;
    entry.title = problem.title;
    entry.subtitle = std::move(mark.name);
    entry.trailing = problem.detail;
    entry.tooltip = problem.note;
    return entry;
}

SideListEntry running_recording_entry(std::string_view connection, std::uint64_t start_ms, std::uint64_t now_ms,
                                      const Registry& registry, const tessel_ui::theme::Colours& c) {
    SideListEntry entry;
    // `recordings_list` passes this same fill on to the stop button's strip, so a change here
    // recolours both.
    entry.fill = c.bad.multiply(running_fill_opacity);
    entry.glyph = icons::circle_dot;
    entry.glyph_colour = c.bad;
    entry.title = ::fmt::format("Recording {}", connection_mark(registry, connection).name);
    entry.subtitle = ::fmt::format("REC {} · stop to save", elapsed_text(start_ms, now_ms));
    return entry;
}

SideListEntry recording_entry(const ProtocolAction& recording, const Registry& registry,
                              const tessel_ui::theme::Colours& c) {
    SideListEntry entry;
    entry.glyph = icons::circle_dot;
    entry.glyph_colour = c.link;
    entry.title = recording.title;
    entry.mono_title = true;
    if (recording.connection) {
        ConnectionMark mark = connection_mark(registry, *recording.connection);
        entry.dot = mark.colour;
        entry.subtitle = std::move(mark.name);
    }
    // The separator appears only between two texts: a connection "Mixer" with the detail "12
    // frames" gives "Mixer · 12 frames", and without a connection the detail stands alone.
    if (!recording.detail.empty()) entry.subtitle += entry.subtitle.empty() ? recording.detail : " · " + recording.detail;
    return entry;
}

void problems_list(Ui& ui, std::span<const PluginProblem> problems, const Registry& registry, Intents& out) {
    const auto& c = ui.colours();
    for (std::size_t i = 0; i < problems.size(); ++i) {
        // `plugin` is the index the problem was paired with, not its place in the list; `i` serves
        // only as the row's id scope.
        const auto& [plugin, problem] = problems[i];
        if (draw(ui, problem_entry(problem, registry, c), i).clicked_or_activated())
            out.push_back(intent::Navigate{plugin, problem.target});
    }
    if (problems.empty()) tessel_ui::widgets::muted_note(ui, "No problems.");
}

void recordings_list(Ui& ui, const std::optional<std::pair<std::string, std::uint64_t>>& running,
                     std::span<const PluginRecording> recordings, const Registry& registry, std::uint64_t now_ms,
                     Intents& out) {
    const auto& c = ui.colours();
    if (running) {
        // The running row is drawn with index 0, like the first recording below. This outer scope
        // keeps the ids of the two apart.
        const tessel_ui::IdScope scope("running");
        const SideListEntry entry = running_recording_entry(running->first, running->second, now_ms, registry, c);
        draw(ui, entry, 0);  // the row only shows it: stopping takes the button
        if (stop_recording_button(ui, entry.fill)) out.push_back(intent::ToggleRecording{});
    }
    for (std::size_t i = 0; i < recordings.size(); ++i) {
        const auto& [plugin, recording] = recordings[i];
        if (draw(ui, recording_entry(recording, registry, c), i).clicked_or_activated())
            out.push_back(intent::Navigate{plugin, recording.command});
    }
    // While a recording runs the note stays away, even if no finished recording is listed yet.
    if (!running && recordings.empty())
        tessel_ui::widgets::muted_note(ui, "No recordings yet. Record a connection from the toolbar.");
}

}  // namespace halvex::frame
