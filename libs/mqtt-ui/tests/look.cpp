// Renders the MQTT packets view and a recording's page through the real window runner (under Xvfb
// with Mesa) into PNGs, in both themes, so that their look can be checked by eye:
//   mqtt_ui_look <output-stem>   writes <stem>-<scene>.png for each scene below, dark and light side by side
#include <mqtt_ui/publish/dialog.hpp>
#include <mqtt_ui/sparkplug/rebirth_dialog.hpp>
#include <mqtt_ui/packets/page.hpp>
#include <mqtt_ui/recordings/page.hpp>

#include <mqtt_engine/recording/writer.hpp>

#include <mqtt_core/encode.hpp>

#include <tessel_ui/ui.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tessel_ui_testing/look_pictures.hpp>

#include "look_workspace.hpp"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using mqtt_engine::PacketRecord;
namespace views = mqtt_ui::views;
namespace rv = mqtt_ui::recordings;

// Turns a packet into a history record by encoding it as MQTT 5. The result is dereferenced at
// once, so p has to be encodable. Topic, QoS, retain and packet id are filled for a PUBLISH alone;
// for other packets the caller sets what the page should show.
PacketRecord record(const mqtt_core::Packet& p, std::uint64_t seq, bool outbound) {
    PacketRecord r;
    r.bytes = *mqtt_core::encode_packet(p, mqtt_core::Version::V5);
    r.packet_type = mqtt_core::packet_type(p);
    r.seq = seq;
    r.outbound = outbound;
    r.mqtt5 = true;
    // The time follows from the number, 137 ms apart: record 2 lies 274 ms after the base.
    r.time_ms = 1'766'844'000'000 + seq * 137;
    r.summary = std::string(mqtt_core::packet_name(p));
    if (const auto* pub = std::get_if<mqtt_core::Publish>(&p)) {
        r.topic = pub->topic;
        r.qos = static_cast<std::uint8_t>(pub->qos);
        r.retain = pub->retain;
        // A QoS 0 PUBLISH carries no packet identifier in MQTT, so the field stays unset and the
        // pid given to publish() is ignored.
        if (pub->qos != mqtt_core::QoS::AtMostOnce) r.packet_id = pub->pid;
    }
    return r;
}

mqtt_core::Publish publish(std::string topic, mqtt_core::QoS qos, std::uint16_t pid, std::string payload) {
    mqtt_core::Publish p;
    p.topic = std::move(topic);
    p.qos = qos;
    p.pid = pid;
    p.payload.assign(payload.begin(), payload.end());
    return p;
}

// Builds the packet list in arrival order. Each record takes the next number, so the 55 records
// run from 1 to 55 without a hole: 3 to set up, 40 data messages, 6 readings, 5 pings and the
// command.
mqtt_ui::packets::PacketSession fixture_session() {
    mqtt_ui::packets::PacketSession s;
    s.conn_id = "plant-line-1";
    s.tls = true;
    s.tls_version = "TLS 1.3";
    s.tls_cipher = "TLS_AES_256_GCM_SHA384";
    s.holding_acks = true;
    s.inbound_in_flight = 3;
    std::uint64_t seq = 1;
    mqtt_core::Connect connect;
    connect.client_id = "halvex-1";
    connect.keep_alive = 30;
    connect.props.push_back(mqtt_core::TopicAliasMaximum{10});
    // Copied after its properties are in place, so that the session's CONNECT and the first record
    // in the list agree.
    s.connect = connect;
    s.packets.push_back(record(connect, seq++, true));
    s.packets.push_back(record(mqtt_core::ConnAck{}, seq++, false));
    mqtt_core::Subscribe sub{1, {}, {{"spBv1.0/#", {}}}};
    auto sr = record(sub, seq++, true);
    // record() reads these fields from a PUBLISH only, so for the SUBSCRIBE they are set by hand.
    sr.topic = "spBv1.0/#";
    sr.qos = 1;
    sr.packet_id = 1;
    s.packets.push_back(sr);
    for (int i = 0; i < 40; ++i) {
        auto p = record(publish("spBv1.0/Plant/DDATA/edge-1/pump-" + std::to_string(i % 3), mqtt_core::QoS::AtMostOnce, 0,
                                "\x08\x01\x12\x04" + std::to_string(i)),
                        seq++, false);
        p.sparkplug_type = mqtt_core::sparkplug::MessageType::DData;
        // One message in the middle of the list carries a sequence gap; the third number is the
        // difference of the first two, 15 - 12 = 3.
        if (i == 17) {
            p.seq_gap = mqtt_engine::SeqGapInfo{12, 15, 3};
            p.attention = true;
        }
        s.packets.push_back(p);
        // True for i = 3, 10, 17, 24, 31 and 38, which gives the QoS 1 packet ids 103 to 138.
        if (i % 7 == 3) {
            auto q = record(publish("plant/line1/temperature", mqtt_core::QoS::AtLeastOnce, std::uint16_t(100 + i), "21.5"), seq++, false);
            s.packets.push_back(q);
        }
        if (i % 9 == 0) s.packets.push_back(record(mqtt_core::PingReq{}, seq++, true));
    }
    auto cmd = publish("spBv1.0/Plant/DCMD/edge-1/pump-1", mqtt_core::QoS::AtMostOnce, 0, "\x08\x01");
    // Set before record(), which both encodes the flag and copies it into the record.
    cmd.retain = true;
    auto c = record(cmd, seq++, false);
    c.sparkplug_type = mqtt_core::sparkplug::MessageType::DCmd;
    c.attention = true;
    s.packets.push_back(c);
    // seq already names the next free number, so the last one used, the retained command's, is one
    // less. draw() selects that record through last_seq.
    s.last_seq = seq - 1;
    s.revision = 1;
    return s;
}

// A recording written into `dir`; gives its folder.
std::filesystem::path fixture_recording(const std::filesystem::path& dir) {
    namespace rec = mqtt_engine::recording;
    mqtt_engine::Manifest m;
    m.version = 1;
    m.name = "line-1";
    m.conn = "plant";
    m.conn_name = "Plant broker";
    m.url = "mqtts://broker.plant:8883";
    m.mqtt_version = "5.0";
    m.started_ms = 1'766'844'000'000;
    auto queue = std::make_shared<rec::RecordingQueue>();
    rec::RecorderStart start;
    // The same moment as started_ms, in microseconds; the two have to be changed together.
    start.wall_us = 1'766'844'000'000'000;
    queue->offer(std::move(start));
    queue->offer(record(mqtt_core::ConnAck{}, 1, false));
    // 399 messages, 250 ms apart, the last at 99.75 s. The CONNACK holds number 1, so these take 2
    // to 400.
    for (std::uint64_t i = 1; i < 400; ++i) {
        const std::string topic = i % 3 == 0 ? "plant/line1/temperature" : i % 3 == 1 ? "plant/line1/pressure" : "plant/line1/mode";
        // The mode topic gets text, the other two get numbers from 20.0 to 24.0 in steps of 0.25,
        // so the recording holds both kinds of value.
        const std::string payload = i % 3 == 2 ? "auto" : std::to_string(20.0 + double(i % 17) * 0.25);
        auto r = record(publish(topic, mqtt_core::QoS::AtMostOnce, 0, payload), i + 1, false);
        r.mono_us = i * 250'000;
        queue->offer(std::move(r));
    }
    // The writer is called below on this same thread, so everything has to be queued and the
    // sender signed off before it starts.
    queue->sender_gone();
    auto status = std::make_shared<mqtt_engine::RecordingStatus>("plant", 0, "line-1");
    rec::recording_writer({m, queue, dir, status});
    // The writer reports its folder through the shared status, so this can be read only after it
    // has returned.
    return *status->snapshot().folder;
}

// The scenes, each drawn in both themes; the light packets picture shows the retained command
// selected, with its emphasised note.
enum Kind { Packets, Values, Events, Publish, Rebirth, Session, Subscriptions, Simulator, Topics, Sparkplug, MapTable, MapYaml };
// Has to keep the order of Kind, because draw() casts the scene's index to it: "publish" stands at
// index 3, as Publish does. A new scene needs an entry at the same place in both.
const std::vector<std::string> scene_names = {"packets", "values",    "events", "publish", "rebirth", "session",
                                              "subs",    "sim",       "topics", "sparkplug", "map",   "map-yaml"};

// A live plant's connection with a session that is up and has seen the edge node, for the dialogs.
struct DialogFixture {
    mqtt_ui::store::Profile profile;
    mqtt_engine::ConnState session;
    mqtt_ui::publish::PublishDialog publish;
    mqtt_ui::sparkplug::RebirthDialog rebirth;

    DialogFixture() {
        profile.id = "line-1";
        profile.name = "Plant line 1";
        profile.initials = "P1";
        profile.color = "#D6453D";
        profile.safety = mqtt_ui::store::Safety::Live;
        profile.url = "mqtts://broker.plant.example:8883";
        profile.identity = mqtt_ui::store::Username{"ops"};
        session.status.value = mqtt_engine::SessionStatus::Up{};
        session.negotiated = mqtt_engine::Negotiated{};
        mqtt_engine::SubscriptionItem sub;
        // Covers the publish dialog's topic below, as '#' matches all the levels after cold/.
        sub.filter = "cold/#";
        sub.id = 1;
        session.subscriptions.push_back(sub);
        publish.conn = profile.id;
        publish.topic = "cold/line-a/cmd/compressor-c2";
        publish.payload = R"({"enable": false})";
        publish.retain = true;
        publish.properties_open = true;
        rebirth.conn = profile.id;
        rebirth.group = "Plant";
        rebirth.node = "edge-1";
        // The key has to be the same pair as the rebirth dialog's group and node; the lookup
        // creates the entry.
        auto& node = session.sparkplug.nodes[{"Plant", "edge-1"}];
        node.bd_seq = 3;
        node.born = false;
    }
};

// Draws the scene asked for from fixtures that are built once, in the constructor. Only the
// packets page's view state is cleared by reset(); the dialogs, the workspace and the recording
// live on through all scenes.
class LookApp final : public tessel_ui::look::ThemedScenes {
public:
    // The recording is written to disk and read back through the library before it is shown. If
    // reading fails, the reason goes to stderr and the values and events scenes draw nothing,
    // while the others are still drawn.
    LookApp(tessel_ui::Context& ctx, std::string stem, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, scene_names, {1400, 820}), session_(fixture_session()),
          recording_folder_(fixture_recording(folder_.path())) {
        auto loaded = mqtt_engine::recording::recordings_library(recording_folder_);
        if (loaded) {
            recording_.emplace(rv::make_view(std::move(*loaded)));
            recording_->recording.summary.manifest.dropped_packets = 12;  // to see a note band
        }
        else std::fprintf(stderr, "look: %s\n", loaded.error().c_str());
    }

private:
    // Drops the selection that draw() made for one picture, so that it does not carry over into
    // the next.
    void reset(int) override { state_ = {}; }

    void draw(tessel_ui::Ui& ui, int scene, int) override {
        // Collects what the pages ask for and is thrown away at the end of the call, so nothing
        // asked for here is carried out.
        std::vector<views::ViewAction> actions;
        switch (Kind(scene)) {
            case Packets: {
                if (phase() % 2 == 1) state_.selected = session_.last_seq;
                mqtt_ui::packets::PacketsPage page;
                page.salt = "look";
                page.name = "Plant line 1";
                page.session = &session_;
                page.actions = &actions;
                mqtt_ui::packets::show(ui, page, state_);
                break;
            }
            case Publish:
                // A fixed time in place of the clock keeps the preview the same from run to run.
                mqtt_ui::publish::publish_dialog(ui.ctx(), dialogs_.publish, dialogs_.profile, &dialogs_.session, 1'766'830'500'000, 1);
                break;
            case Rebirth:
                mqtt_ui::sparkplug::show_rebirth(ui.ctx(), dialogs_.rebirth, dialogs_.profile, &dialogs_.session, 1'766'830'500'000, 1);
                break;
            case Session: workspace_.session_page(ui); break;
            case Subscriptions: workspace_.subs_page(ui); break;
            case Simulator: workspace_.sim_page(ui); break;
            case Topics: workspace_.topics_page(ui); break;
            case Sparkplug: workspace_.sparkplug_page(ui); break;
            case MapTable: workspace_.map_page(ui, false); break;
            case MapYaml: workspace_.map_page(ui, true); break;
            case Values:
            case Events:
                if (!recording_) break;
                // Both scenes share one view, so the tab is set on every draw and does not depend
                // on which scene came before.
                recording_->tab = scene == Values ? rv::RecordingTab::Values : rv::RecordingTab::Events;
                rv::show(ui, *recording_, recording_folder_, actions, 0);
                break;
        }
    }

    // Has to stay declared before recording_folder_: members are initialised in the order of
    // declaration, and the recording is written into this folder. They are destroyed in reverse,
    // so the folder outlasts the view.
    tessel_ui::look::LookFolder folder_{"mqtt-ui-look"};
    mqtt_ui::packets::PacketSession session_;
    mqtt_ui::packets::PacketsViewState state_;
    std::filesystem::path recording_folder_;
    std::optional<rv::RecordingView> recording_;
    DialogFixture dialogs_;
    look::WorkspaceFixture workspace_;
};

}  // namespace

// The size is the one LookApp hands to ThemedScenes; the two are to be changed together.
int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "mqtt-ui look", 1400, 820, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<LookApp>(ctx, std::move(stem), ok);
    });
}
