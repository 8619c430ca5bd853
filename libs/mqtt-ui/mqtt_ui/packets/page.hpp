// The packets page of one connection or one saved recording: the logged packets newest first with
// the kind filter and its counts, "Problems only", a topic filter other views set, Pause and
// Follow (live only), the pcapng export of what is visible, the packet grid and the inspector.
#pragma once

#include <mqtt_ui/packets/model.hpp>
#include <mqtt_ui/views/view_action.hpp>

#include <mqtt_core/decode.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::packets {

// The decode of the selected packet, kept until another packet is selected.
struct DecodeCache {
    std::uint64_t seq = 0;
    std::optional<mqtt_core::DecodedPacket> packet;  // none: the bytes do not decode
};

// Kept by the caller for as long as the connection's tab (or the opened recording) lives.
struct PacketsViewState {
    std::optional<std::uint64_t> paused_at;
    std::optional<std::uint64_t> selected;
    std::optional<std::size_t> inspector_state;  // the selected field of the inspector
    std::optional<std::string> topic_filter;
    bool topic_prefix = false;  // the filter takes the topics that begin with it (the Sparkplug namespace)
    std::optional<DecodeCache> decoded;
    bool problems_only = false;
    bool is_recording = false;
    packets::PacketClass kind_filter = packets::PacketClass::All;
    packets::VisibleList visible;  // rebuilt when the log or the filters change
    // The session the numbers above name packets of (a reconnect's session numbers them from 1
    // again), and the selection as the view's last frame left it.
    std::optional<std::uint64_t> generation;
    std::optional<std::uint64_t> last_frame_selected;

    packets::PacketFilter filter() const { return {kind_filter, problems_only, paused_at, topic_filter, topic_prefix}; }
};

struct PacketsPage {
    std::string_view salt;  // keys the widget memory: the connection id, or the recording's folder name
    std::string_view name;  // the connection's display name
    const packets::PacketSession* session = nullptr;  // none while the connection has no session: only its banner shows
    std::vector<views::ViewAction>* actions = nullptr;
    std::int64_t now_ms = 0;
};

void show(tessel_ui::Ui& ui, const PacketsPage& page, PacketsViewState& state);

// The selection rule: the selected packet while visible, else the newest visible DDATA, else the
// newest visible packet; the inspector's field is dropped when the selection moves.
void settle_selection(const packets::PacketSession& session, PacketsViewState& state);
// Decodes the selected packet once per selection.
void decode_selected(const packets::PacketSession& session, PacketsViewState& state);
// A jump from the inspector: selects the packet and clears everything that could hide it.
void jump_to(PacketsViewState& state, std::uint64_t seq);

// The folder a packet capture goes to: the download folder, else $TMPDIR, else /tmp.
std::filesystem::path export_folder();
// "{id with / : \ as -}-packets-{seconds}.pcapng".
std::string export_file_name(std::string_view conn_id, std::int64_t now_ms);
// The capture of the visible packets, oldest first.
std::vector<std::uint8_t> export_bytes(const packets::PacketSession& session, const packets::VisibleList& visible);
// The capture of the visible packets, to be saved where the user picks (owner-only), the dialog
// opening in `folder` with the suggested name.
views::SaveFileAction export_visible(const packets::PacketSession& session, const packets::VisibleList& visible, const std::filesystem::path& folder,
                           std::int64_t now_ms);

}  // namespace mqtt_ui::packets
