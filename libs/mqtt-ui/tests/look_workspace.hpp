// The session and subscriptions pages of a live MQTT 5 session for the look program: a revised
// keep-alive, an assigned client id, pings, a minute of traffic and three subscriptions, two of them
// without a Subscription Identifier.
#pragma once

#include <mqtt_ui/plugin/actions.hpp>
#include <mqtt_ui/store/profile.hpp>
#include <mqtt_ui/views/page_context.hpp>
#include <mqtt_ui/session/page.hpp>
#include <mqtt_ui/simulator/page.hpp>
#include <mqtt_ui/topic_maps/page.hpp>
#include <mqtt_ui/sparkplug/page.hpp>
#include <mqtt_ui/subscriptions/page.hpp>
#include <mqtt_ui/topics/page.hpp>

#include <mqtt_core/encode.hpp>
#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <tessel_ui/ui.hpp>

#include "sparkplug_log.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace look {

// One made-up connection that all the pages draw from. The constructor fills the profile, the
// session and the simulator, and add_sparkplug() adds the nodes, further topics and the map. The
// page methods then only wrap this data for a draw; view states are members, so they last from
// frame to frame.
struct WorkspaceFixture {
    // Stands in for the clock. The times below are offsets from it, so ages and rates on the pages
    // come out the same on every run.
    static constexpr std::int64_t now = 1'766'844'060'000;
    mqtt_ui::store::Profile profile;
    mqtt_engine::ConnState session;
    mqtt_engine::shared::State shared;
    mqtt_ui::views::SubsViewState subs;
    mqtt_engine::sim::SimStatus sim;
    mqtt_ui::views::TopicsViewState topics;
    mqtt_ui::views::SparkplugViewState sparkplug;
    mqtt_ui::views::MapViewState map_view;
    std::vector<mqtt_ui::topic_maps::TopicMap> maps;

    // Makes a record from the encoded packet, always as MQTT 5, with a summary worded by the
    // caller. The packet has to be encodable, since the result is dereferenced unchecked. Topic
    // and QoS are taken from a PUBLISH; its retain flag and packet id are not copied.
    static mqtt_engine::PacketRecord record(const mqtt_core::Packet& p, std::uint64_t seq, std::int64_t time_ms, bool outbound,
                                            std::string summary) {
        mqtt_engine::PacketRecord r;
        r.bytes = *mqtt_core::encode_packet(p, mqtt_core::Version::V5);
        r.packet_type = mqtt_core::packet_type(p);
        r.seq = seq;
        r.time_ms = std::uint64_t(time_ms);
        r.outbound = outbound;
        r.mqtt5 = true;
        r.summary = std::move(summary);
        if (const auto* pub = std::get_if<mqtt_core::Publish>(&p)) {
            r.topic = pub->topic;
            r.qos = static_cast<std::uint8_t>(pub->qos);
        }
        return r;
    }

    WorkspaceFixture() {
        profile.id = "line-1";
        profile.name = "Plant line 1";
        profile.url = "mqtt://broker.plant.example:1883";
        profile.identity = mqtt_ui::store::Username{"ops"};
        profile.will = mqtt_ui::store::Will{"plant/line-1/status", R"({"online": false})", 1, true, 5, std::nullopt};
        session.conn_id = profile.id;
        session.url = profile.url;
        session.mqtt5 = true;
        session.status.value = mqtt_engine::SessionStatus::Up{};
        // 4,980,000 ms is 83 minutes of uptime.
        session.up_since_ms = std::uint64_t(now - 4'980'000);
        mqtt_core::Connect connect;
        // The client asks for 60 seconds and the CONNACK below answers with 30. In MQTT 5 the
        // server's value wins, which is why the negotiated keep-alive is 30.
        connect.keep_alive = 60;
        connect.clean_start = true;
        connect.props.push_back(mqtt_core::ReceiveMaximum{20});
        connect.props.push_back(mqtt_core::SessionExpiryInterval{3600});
        connect.username = "ops";
        connect.password = mqtt_core::Bytes(9, '*');
        session.last_connect = connect;
        mqtt_core::ConnAck ack;
        ack.props.push_back(mqtt_core::ServerKeepAlive{30});
        // The CONNECT above leaves its client id empty, the case in which an MQTT 5 server assigns
        // one.
        ack.props.push_back(mqtt_core::AssignedClientIdentifier{"auto-4F2A"});
        ack.props.push_back(mqtt_core::MaximumQos{1});
        ack.props.push_back(mqtt_core::TopicAliasMaximum{10});
        // Written by hand from the CONNACK's properties, not derived from them: client id,
        // keep-alive, maximum QoS and alias maximum have to be changed in both places.
        mqtt_engine::Negotiated n;
        n.client_id = "auto-4F2A";
        n.keep_alive_s = 30;
        n.maximum_qos = 1;
        n.topic_alias_maximum = 10;
        session.negotiated = n;
        session.last_connack = ack;
        session.aliases_in_use = 3;
        // Raised before each use, so the records made here are numbered 1 to 30: two for the
        // handshake, 24 messages and four for the pings.
        std::uint64_t seq = 0;
        session.packets.push_back(record(connect, ++seq, now - 58'000, true, "clean start · keep alive 60"));
        session.packets.push_back(record(ack, ++seq, now - 57'990, false, "0x00 Success"));
        // One message every 2.3 s, from 55 s to 2.1 s before now, so all of them fall within the
        // last minute. Payloads grow from 20 to 710 bytes, every third message goes to the flow
        // topic and every fourth has QoS 0.
        for (int i = 0; i < 24; ++i) {
            mqtt_core::Publish p;
            p.topic = i % 3 ? "plant/line-1/temp" : "plant/line-1/flow";
            p.qos = i % 4 ? mqtt_core::QoS::AtLeastOnce : mqtt_core::QoS::AtMostOnce;
            p.pid = std::uint16_t(i + 1);
            p.payload.assign(std::size_t(20 + i * 30), 'x');
            session.packets.push_back(record(p, ++seq, now - 55'000 + i * 2'300, false, p.topic));
        }
        // Two pings 30 s apart, in step with the negotiated keep-alive. The first leaves 40,000 ms
        // before now and is answered 39,988 ms before it, hence the 12 ms.
        for (int i = 0; i < 2; ++i) {
            session.packets.push_back(record(mqtt_core::PingReq{}, ++seq, now - 40'000 + i * 30'000, true, "PINGREQ"));
            session.packets.push_back(record(mqtt_core::PingResp{}, ++seq, now - 39'988 + i * 30'000, false, "12 ms"));
            session.round_trips.emplace_back(now - 39'988 + i * 30'000, 12 + i);
        }
        session.inbound_in_flight = 4;
        for (const char* t : {"plant/line-1/temp", "plant/line-1/flow", "$SYS/broker/uptime"}) {
            mqtt_engine::TopicEntry e;
            e.topic = t;
            // 30 arrivals, 1.9 s apart, from 58 s to 2.9 s before now.
            for (int i = 0; i < 30; ++i) e.arrivals.push_back(now - 58'000 + i * 1'900);
            session.topics.emplace(t, std::move(e));
        }
        // Adds a subscription the broker has already accepted. qos is what was asked for and
        // granted is the code that came back, so the two may differ.
        const auto sub = [&](std::string filter, std::optional<std::uint32_t> id, mqtt_core::QoS qos, std::uint8_t granted) {
            mqtt_engine::SubscriptionItem s;
            s.filter = std::move(filter);
            s.id = id;
            s.opts.qos = qos;
            s.state = mqtt_engine::SubscriptionItem::granted;
            s.code = granted;
            s.sent_at_ms = std::uint64_t(now - 57'000);
            session.subscriptions.push_back(std::move(s));
        };
        // Asks for QoS 2 and is granted 1, in line with the CONNACK's MaximumQos of 1.
        sub("plant/#", std::nullopt, mqtt_core::QoS::ExactlyOnce, 1);
        sub("$SYS/#", std::nullopt, mqtt_core::QoS::AtMostOnce, 0);
        sub("$share/line/plant/+/temp", 3, mqtt_core::QoS::AtLeastOnce, 1);
        // Has to be spelled exactly like one of the filters above to name a subscription.
        subs.selected_filter = "$SYS/#";
        // Comes after the profile and the session are set up, since it appends to the session's
        // packets and topics and ties the map to profile.id.
        add_sparkplug();
        sim.broker_url = "mqtt://127.0.0.1:41883";
        const auto client = [&](std::string id, std::string role, std::string version, std::size_t in_flight) {
            mqtt_engine::sim::broker::ClientRow r;
            r.client_id = std::move(id);
            r.role = std::move(role);
            r.version = std::move(version);
            r.keep_alive = 30;
            r.subscriptions = 2;
            r.in_flight = in_flight;
            r.receive_maximum = 20;
            sim.clients.push_back(std::move(r));
        };
        // The session's own client, under its assigned id, with 20 messages in flight out of a
        // receive maximum of 20, so its window is full. The other two have nothing in flight.
        client("auto-4F2A", "", "5.0", 20);
        client("bench-edge", "edge node", "5.0", 0);
        client("json-pub-1", "JSON publisher", "3.1.1", 0);
        sim.faults = {mqtt_engine::sim::SimFault::SlowConsumer, mqtt_engine::sim::SimFault::KillEdgeNode};
        sim.bd_seq = 2;
        sim.messages = 1'234'567;
        sim.waiting.push_back({"json-pub-2", 12, mqtt_engine::sim::broker::Waiting::SessionExpires});
        // The topic has to be one of those added in the loop above, as the result of find() is
        // used unchecked. The payload spells {"t":21.5,"unit":"C"}, so the map's path $.t finds
        // 21.5 while $.p has no key to match.
        session.topics.find("plant/line-1/temp")->second.last = mqtt_engine::LastMessage{
            mqtt_core::Bytes{'{', '"', 't', '"', ':', '2', '1', '.', '5', ',', '"', 'u', 'n', 'i', 't', '"', ':', '"', 'C', '"', '}'}, {}, {}, std::uint64_t(now - 2'000), 0, true, 1};
    }

    // Sparkplug traffic, a retained command and a topic map for the topics, Sparkplug and map pages.
    void add_sparkplug() {
        auto& node = session.sparkplug.nodes[{"plant", "line-a"}];
        node.group_id = "plant";
        node.edge_node_id = "line-a";
        node.born = true;
        node.bd_seq = 4;
        // Ten minutes before now, the same age as the NBIRTH record added further down.
        node.birth = node.last_message = std::uint64_t(now - 600'000);
        node.last_seq = 17;
        node.seq_gaps.push_back({"NDATA line-a", std::uint64_t(now - 95'000), 12, 15, 3});
        for (const char* name : {"pump-1", "pump-2", "cold-room-1"}) {
            auto& d = node.devices[name];
            d.device_id = name;
            // pump-2 is the one device that is down: born 590 s before now and dead 130 s before
            // it. The others get no time of death.
            d.born = std::string_view(name) != "pump-2";
            d.birth = std::uint64_t(now - 590'000);
            if (!d.born) d.death = std::uint64_t(now - 130'000);
            mqtt_engine::MetricState m;
            m.name = "temp";
            // Goes with the Float value on the next line; type and value have to be changed
            // together.
            m.datatype = 9;
            m.current.value = mqtt_core::sparkplug::TypedValue{mqtt_core::sparkplug::TypedValue::Float{4.5f}};
            d.metrics.push_back(m);
        }
        session.sparkplug.hosts["scada-1"].online = true;
        session.sparkplug.hosts["scada-1"].seen_at = std::uint64_t(now - 600'000);
        // Adds a topic with a last message already in place, so that its payload can be replaced
        // later without a check. The 20 arrivals are one second apart, from 29 s to 10 s before
        // now.
        const auto topic = [&](std::string name, std::uint64_t count, bool retained, bool command) {
            mqtt_engine::TopicEntry e;
            // Copied, not moved, because the name is needed again as the key of the entry.
            e.topic = name;
            e.count = count;
            e.retained = retained;
            e.retained_command = command;
            e.last = mqtt_engine::LastMessage{};
            e.last->payload = {0x08, 0x01};
            e.last->time_ms = std::uint64_t(now - 45'000);
            for (int i = 0; i < 20; ++i) e.arrivals.push_back(now - 29'000 + i * 1'000);
            session.topics.emplace(name, std::move(e));
        };
        // The node's last messages around the counter's wrap, one of them after a loss.
        std::uint64_t number = 900;
        // Adds one message to the session's packets; ago is its age in milliseconds. The type
        // number has to fit the topic's own type, such as 6 for DDATA or 2 for NDATA, since
        // nothing here compares them.
        const auto sp_message = [&](std::string name, std::uint8_t type, std::uint64_t seq, std::int64_t ago, bool gap) {
            auto r = mqtt_ui_test::sparkplug_record(std::move(name), mqtt_core::sparkplug::MessageType(type), seq, ++number, now - ago);
            if (gap) r.seq_gap = mqtt_engine::SeqGapInfo{12, 15, 3};
            session.packets.push_back(std::move(r));
        };
        sp_message("spBv1.0/plant/NBIRTH/line-a", 0, 252, 600'000, false);
        sp_message("spBv1.0/plant/DDATA/line-a/pump-1", 6, 253, 9'000, false);
        sp_message("spBv1.0/plant/NDATA/line-a", 2, 254, 7'000, false);
        sp_message("spBv1.0/plant/DDATA/line-a/cold-room-1", 6, 255, 5'000, false);
        // Sparkplug's sequence number is one byte, so 0 after 255 is the next number and no loss.
        sp_message("spBv1.0/plant/NDATA/line-a", 2, 0, 3'000, false);
        sp_message("spBv1.0/plant/DDATA/line-a/pump-1", 6, 4, 1'000, true);
        // Fits the two messages above: after 0 came 4, so 1, 2 and 3 are missing.
        node.problem = "seq 1 expected, 4 arrived: 3 messages lost";
        mqtt_engine::MetricState alias_metric;
        alias_metric.name = "line_speed";
        alias_metric.alias = 3;
        alias_metric.datatype = 10;
        node.metrics.push_back(alias_metric);
        topic("spBv1.0/plant/DDATA/line-a/cold-room-1", 5'210, false, false);
        topic("spBv1.0/plant/DDATA/line-a/pump-1", 5'187, false, false);
        // A retained command for pump-2, the device that is down.
        topic("spBv1.0/plant/DCMD/line-a/pump-2", 1, true, true);
        // Data by alias, named in the grid's preview from the device's birth.
        node.devices["cold-room-1"].metrics.front().alias = 1;
        // temp is sent with alias 1 and no name, so its name has to come from the device's metric
        // that was given the same alias just above. door carries its own name and needs no lookup.
        mqtt_core::sparkplug::Payload ddata;
        // The same number as the cold-room-1 record among the packets above.
        ddata.seq = 255;
        mqtt_core::sparkplug::Metric temp;
        temp.alias = 1;
        temp.value = mqtt_core::sparkplug::FloatValue{4.5f};
        mqtt_core::sparkplug::Metric door;
        door.name = "door_open";
        door.datatype = 11;
        door.value = mqtt_core::sparkplug::BooleanValue{false};
        ddata.metrics = {temp, door};
        // Replaces the two-byte payload set by topic(), which has to have added this topic first.
        session.topics.find("spBv1.0/plant/DDATA/line-a/cold-room-1")->second.last->payload =
            mqtt_core::sparkplug::pb::encode_payload(ddata);
        mqtt_ui::topic_maps::TopicMap m;
        m.id = "plant-a";
        m.name = "plant a";
        m.location = "~/.config/halvex/mqtt/maps/plant-a.mqmap.yaml";
        // Ties the map to this connection through the profile's id.
        m.doc.broker = profile.id;
        m.doc.group = "plant";
        // The first two entries pick a Sparkplug metric by name and the last two a value by JSON
        // path; each leaves the other field empty. No DDATA topic for pump-2 is added to the
        // session's topics, so the second entry has no last message there.
        m.doc.entries = {{"spBv1.0/plant/DDATA/line-a/cold-room-1", "temp", std::nullopt, "cold_room_1.temp", "°C"},
                         {"spBv1.0/plant/DDATA/line-a/pump-2", "temp", std::nullopt, "pump_2.temp", "°C"},
                         {"plant/line-1/temp", std::nullopt, "$.t", "line_1.temp", "°C"},
                         {"plant/line-1/temp", std::nullopt, "$.p", "line_1.pressure", "bar"}};
        // Copied once doc is complete. The two are equal, so it is the flag below, set by hand,
        // that marks the map as changed.
        m.saved = m.doc;
        m.dirty = true;
        maps.push_back(std::move(m));
    }

    void topics_page(tessel_ui::Ui& ui) {
        // Local to the draw, here and in the other pages: what a page asks for is dropped when the
        // method returns.
        std::vector<mqtt_ui::plugin::MqttAction> actions;
        const mqtt_ui::views::PageContext page{shared, profile, {}, actions, &session, now, mqtt_ui::plugin::PayloadNotation::Decoded};
        mqtt_ui::topics::show(ui, page, topics, {maps, "/nonexistent"});
    }
    void sparkplug_page(tessel_ui::Ui& ui) {
        std::vector<mqtt_ui::plugin::MqttAction> actions;
        const mqtt_ui::views::PageContext page{shared, profile, {}, actions, &session, now, mqtt_ui::plugin::PayloadNotation::Decoded};
        mqtt_ui::sparkplug::show(ui, page, sparkplug);
    }
    void map_page(tessel_ui::Ui& ui, bool yaml) {
        std::vector<mqtt_ui::plugin::MqttAction> actions;
        std::set<std::string, std::less<>> shown;
        std::vector<mqtt_ui::store::Profile> profiles{profile};
        // This page takes a whole shared state in place of a single session, so one holding a copy
        // of the session is built for each draw; the member shared stays without connections.
        mqtt_engine::shared::State with_session;
        with_session.conns.push_back(session);
        mqtt_ui::topic_maps::MapPage page{maps, profiles, with_session, {}, now, actions, shown};
        // Set on every draw, because the table and the YAML scene share this view state.
        map_view.yaml = yaml;
        // The id has to be that of the map made in add_sparkplug().
        mqtt_ui::topic_maps::show(ui, page, "plant-a", map_view);
    }

    void session_page(tessel_ui::Ui& ui) {
        std::vector<mqtt_ui::plugin::MqttAction> actions;
        const mqtt_ui::views::PageContext page{shared, profile, {}, actions, &session, now, mqtt_ui::plugin::PayloadNotation::Decoded};
        mqtt_ui::session::show_session(ui, page);
    }
    void sim_page(tessel_ui::Ui& ui) {
        std::vector<mqtt_ui::plugin::MqttAction> actions;
        const mqtt_ui::views::PageContext page{shared, profile, {}, actions, &session, now, mqtt_ui::plugin::PayloadNotation::Decoded};
        mqtt_ui::simulator::show(ui, page, &sim);
    }
    void subs_page(tessel_ui::Ui& ui) {
        std::vector<mqtt_ui::plugin::MqttAction> actions;
        const mqtt_ui::views::PageContext page{shared, profile, {}, actions, &session, now, mqtt_ui::plugin::PayloadNotation::Decoded};
        // subs still holds the filter chosen in the constructor, so the page opens with $SYS/#
        // selected.
        mqtt_ui::subscriptions::show(ui, page, subs);
    }
};

}  // namespace look
