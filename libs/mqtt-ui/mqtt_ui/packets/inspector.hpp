// The packet inspector: one logged packet explained in the packets view's side pane (time and
// direction, size, notes, the decoder's fields and the bytes in a hex view linked to them), the
// pane's header actions (the MQTT version and the link into the offline decoder) and the badge
// that jumps to the packet that answers this one or that this one answers.
#pragma once

#include <mqtt_ui/packets/model.hpp>

#include <mqtt_core/decode.hpp>

#include <tessel_ui/memory.hpp>
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>

namespace mqtt_ui::packets {

struct InspectorInput {
    const mqtt_engine::PacketRecord* packet = nullptr;
    const mqtt_engine::PacketRecord* matching = nullptr;  // while still logged
    const mqtt_core::DecodedPacket* decoded = nullptr;    // none: the bytes do not decode
    const packets::PacketSession* session = nullptr;
    tessel_ui::Id id;  // the field list's and hex view's id
};

struct InspectorOutput {
    std::optional<std::uint64_t> jump_to;
    bool open_in_decoder = false;
};

void inspector(tessel_ui::Ui& ui, const InspectorInput& in, std::optional<std::size_t>& selected_field, InspectorOutput& out);
void inspector_header(tessel_ui::Ui& ui, bool version_5, bool& open_in_decoder);
void matching_badge(tessel_ui::Ui& ui, const mqtt_engine::PacketRecord& matching, const mqtt_engine::PacketRecord& packet,
                    std::optional<std::uint64_t>& jump_to);

// "Time" row's value text and the caption of the topic row, for the inspector and its tests.
std::string time_value(const mqtt_engine::PacketRecord& p, const mqtt_engine::PacketRecord* matching);
std::string_view topic_caption(std::uint8_t packet_type);
// The highlighted byte range of the selected field, cut to the bytes.
std::optional<tessel_ui::widgets::hexview::ByteRange> highlight(std::span<const tessel_ui::widgets::hexview::HexField> spans,
                                                                std::optional<std::size_t> selected, std::size_t byte_count);

}  // namespace mqtt_ui::packets
