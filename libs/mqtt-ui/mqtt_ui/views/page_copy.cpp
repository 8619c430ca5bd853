/*
 * Refreshes a page's private snapshot of the engine state, reduced to one connection. The caller's
 * copy is overwritten in place from frame to frame, and the connection's packet log is cut to the
 * span the session timeline covers, counted back from the caller's `now_ms`.
 */
#include <mqtt_ui/views/page_copy.hpp>

#include <mqtt_ui/session/page.hpp>

#include <algorithm>

namespace mqtt_ui::views {
namespace {

// Every part of the entry but its topic store and the packets older than `since_ms`.
void copy_conn(mqtt_engine::ConnState& to, const mqtt_engine::ConnState& from, std::int64_t since_ms) {
    // Assigned field by field because a plain assignment would bring the topic store along. A
    // field added to ConnState must be added here too, or pages see its default or an old value.
    to.conn_id = from.conn_id;
    to.name = from.name;
    to.url = from.url;
    to.mqtt5 = from.mqtt5;
    to.tls = from.tls;
    to.generation = from.generation;
    to.status = from.status;
    to.status_since_ms = from.status_since_ms;
    to.last_failure = from.last_failure;
    to.up_since_ms = from.up_since_ms;
    to.negotiated = from.negotiated;
    to.reconnects = from.reconnects;
    to.hold_acks = from.hold_acks;
    to.last_connect = from.last_connect;
    to.last_connack = from.last_connack;
    to.subscriptions = from.subscriptions;
    to.requests = from.requests;
    to.max_requests = from.max_requests;
    to.in_flight = from.in_flight;
    to.queued = from.queued;
    to.inbound_in_flight = from.inbound_in_flight;
    to.aliases_in_use = from.aliases_in_use;
    to.tls_info = from.tls_info;
    to.notices = from.notices;
    to.round_trips = from.round_trips;
    to.last_disconnect = from.last_disconnect;
    // The log is oldest first: the last minute is its tail.
    const auto first = std::find_if(from.packets.rbegin(), from.packets.rend(),
                                    [&](const mqtt_engine::PacketRecord& p) { return std::int64_t(p.time_ms) < since_ms; });
    // base() points just after the newest packet that is too old. With times 10, 20, 30 and
    // `since_ms` 20 it points at 20, so 20 and 30 are copied. With no older packet the whole log
    // is copied; with only older ones, nothing.
    to.packets.assign(first.base(), from.packets.end());
    to.max_packets = from.max_packets;
    to.packet_seq = from.packet_seq;
    to.packet_bytes = from.packet_bytes;
    to.packets_in = from.packets_in;
    to.bytes_in = from.bytes_in;
    to.publishes_in = from.publishes_in;
    to.packets_out = from.packets_out;
    to.bytes_out = from.bytes_out;
    to.publishes_out = from.publishes_out;
    to.untracked_messages = from.untracked_messages;
    to.sparkplug = from.sparkplug;
}

}  // namespace

void take_page_copy(mqtt_engine::shared::State& copy, const mqtt_engine::shared::State& live, std::string_view id,
                    std::int64_t now_ms) {
    copy.version = live.version;
    copy.last_generation = live.last_generation;
    copy.sim_status = live.sim_status;
    const auto* conn = live.find(id);
    // An entry already there is kept and assigned over, so its strings and vectors can reuse their
    // memory. An unknown id leaves the list empty.
    copy.conns.resize(conn ? 1 : 0);
    if (conn) copy_conn(copy.conns.front(), *conn, now_ms - session::session_timeline_ms);
}

}  // namespace mqtt_ui::views
