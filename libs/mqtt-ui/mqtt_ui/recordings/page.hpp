// The read-only page of one saved MQTT recording folder: its value series (Values), its packets in
// the packets view (Packets) and its recorded events (Events), under a header that says what was
// recorded and notes that say how the recording ended and what could not be read.
#pragma once

#include <mqtt_ui/packets/page.hpp>
#include <mqtt_ui/recordings/series.hpp>
#include <mqtt_ui/views/view_action.hpp>

#include <mqtt_engine/recording/library.hpp>

#include <hvx_core/result.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mqtt_ui::recordings {

enum class RecordingTab : std::uint8_t { Values = 0, Packets = 1, Events = 2 };
enum class NoteKind : std::uint8_t { Info = 0, Warning = 1, Error = 2 };

struct RecordingNote {
    std::string title;
    NoteKind kind = NoteKind::Warning;
    std::string detail;
    friend bool operator==(const RecordingNote&, const RecordingNote&) = default;
};

struct RecordingView {
    mqtt_engine::recording::LoadedRecording recording;
    packets::PacketSession session;  // the recording's packets, as the packets view reads a connection
    packets::PacketsViewState packets;
    std::optional<std::size_t> selected_series;
    std::optional<std::size_t> selected_event;
    std::string filter;
    RecordingTab tab = RecordingTab::Values;
};

// The view of a freshly read recording: Values, no filter, nothing selected.
RecordingView make_view(mqtt_engine::recording::LoadedRecording recording);

// The notes above the tabs, in the order shown.
std::vector<RecordingNote> recording_notes(const mqtt_engine::recording::LoadedRecording& r);
// "{conn} · {url} · MQTT {v} · {duration} · {n} packets · {n} values · {size} · read-only".
std::string subtitle(const mqtt_engine::recording::LoadedRecording& r);

// A click on an event: selects it and, when it names a packet, shows that packet in the Packets tab.
void select_event(RecordingView& view, std::size_t index);

void show(tessel_ui::Ui& ui, RecordingView& view, const std::filesystem::path& folder, std::vector<views::ViewAction>& actions,
          std::int64_t now_ms);

// The body of a note band: the kind's glyph and the title and detail, wrapped.
tessel_ui::Response note_line(tessel_ui::Ui& ui, NoteKind kind, tessel_ui::Colour colour, std::string_view title,
                              std::string_view detail);

}  // namespace mqtt_ui::recordings
