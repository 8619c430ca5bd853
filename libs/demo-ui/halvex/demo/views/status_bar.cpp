/*
 * Builds the segments in a fixed order: status line, left figures, right endpoints, guard text.
 * The place is set here for each segment.
 */
#include <halvex/demo/views/status_bar.hpp>

namespace halvex::demo {
namespace {

std::string_view guard_text(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus: return "writes ask for the register name";
        case ProtocolKind::OpcUa: return "writes and calls ask for the node name";
        case ProtocolKind::Mqtt: break;
    }
    return "publishes ask for the topic";
}

StatusSegment text_in(std::string text, StatusPlace place) {
    StatusSegment segment;
    segment.text = std::move(text);
    segment.place = place;
    return segment;
}

void append_at(std::vector<StatusSegment>& out, const std::vector<StatusSegment>& segments, StatusPlace place) {
    // Copies each segment on purpose: the place is overwritten in the copy, and the connection's
    // own list stays as it was.
    for (auto segment : segments) {
        segment.place = place;
        out.push_back(std::move(segment));
    }
}

}  // namespace

std::vector<StatusSegment> status_bar(ProtocolKind kind, const fixture::DemoConnection* connection) {
    if (!connection) return {};
    std::vector<StatusSegment> out;
    out.push_back(text_in(connection->status, StatusPlace::Text));
    append_at(out, connection->status_segments, StatusPlace::Left);
    append_at(out, connection->endpoints, StatusPlace::Right);
    // The guard text depends on the protocol kind alone and is added whatever the connection's own
    // flags say.
    out.push_back(text_in(std::string(guard_text(kind)), StatusPlace::LiveLabel));
    return out;
}

}  // namespace halvex::demo
