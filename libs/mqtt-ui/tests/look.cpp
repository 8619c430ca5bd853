// Renders the MQTT packets view and a recording's page through the real window runner (under Xvfb
// with Mesa) into PNGs, in both themes, so that their look can be checked by eye:
//   mqtt_ui_look <output-stem>   writes <stem>-packets-dark.png, -packets-light.png,
//                                -values-dark.png, -values-light.png, -events-light.png,
//                                -publish-dark.png, -publish-light.png, -rebirth-dark.png, -rebirth-light.png,
//                                -session-dark.png, -session-light.png, -subs-dark.png, -subs-light.png,
//                                -sim-dark.png
#include <mqtt_ui/dialogs/publish_dialog.hpp>
#include <mqtt_ui/dialogs/rebirth.hpp>
#include <mqtt_ui/views/packets_view.hpp>
#include <mqtt_ui/views/recording_view.hpp>

#include <mqtt_engine/recording/writer.hpp>

#include <mqtt_core/encode.hpp>

#include <tessel_ui/runner.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <imgui.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tessel_ui_testing/look_pictures.hpp>

#include "look_workspace.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using mqtt_engine::PacketRecord;
namespace views = mqtt_ui::views;
namespace rv = mqtt_ui::recordings::view;

PacketRecord record(const mqtt_core::Packet& p, std::uint64_t seq, bool outbound) {
    PacketRecord r;
    r.bytes = *mqtt_core::encode_packet(p, mqtt_core::Version::V5);
    r.packet_type = mqtt_core::packet_type(p);
    r.seq = seq;
    r.outbound = outbound;
    r.mqtt5 = true;
    r.time_ms = 1'766'844'000'000 + seq * 137;
    r.summary = std::string(mqtt_core::packet_name(p));
    if (const auto* pub = std::get_if<mqtt_core::Publish>(&p)) {
        r.topic = pub->topic;
        r.qos = static_cast<std::uint8_t>(pub->qos);
        r.retain = pub->retain;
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

views::PacketSession fixture_session() {
    views::PacketSession s;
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
    s.connect = connect;
    s.packets.push_back(record(connect, seq++, true));
    s.packets.push_back(record(mqtt_core::ConnAck{}, seq++, false));
    mqtt_core::Subscribe sub{1, {}, {{"spBv1.0/#", {}}}};
    auto sr = record(sub, seq++, true);
    sr.topic = "spBv1.0/#";
    sr.qos = 1;
    sr.packet_id = 1;
    s.packets.push_back(sr);
    for (int i = 0; i < 40; ++i) {
        auto p = record(publish("spBv1.0/Plant/DDATA/edge-1/pump-" + std::to_string(i % 3), mqtt_core::QoS::AtMostOnce, 0,
                                "\x08\x01\x12\x04" + std::to_string(i)),
                        seq++, false);
        p.sparkplug_type = 6;
        if (i == 17) {
            p.seq_gap = mqtt_engine::SeqGapInfo{12, 15, 3};
            p.attention = true;
        }
        s.packets.push_back(p);
        if (i % 7 == 3) {
            auto q = record(publish("plant/line1/temperature", mqtt_core::QoS::AtLeastOnce, std::uint16_t(100 + i), "21.5"), seq++, false);
            s.packets.push_back(q);
        }
        if (i % 9 == 0) s.packets.push_back(record(mqtt_core::PingReq{}, seq++, true));
    }
    auto cmd = publish("spBv1.0/Plant/DCMD/edge-1/pump-1", mqtt_core::QoS::AtMostOnce, 0, "\x08\x01");
    cmd.retain = true;
    auto c = record(cmd, seq++, false);
    c.sparkplug_type = 7;
    c.attention = true;
    s.packets.push_back(c);
    s.last_seq = seq - 1;
    s.revision = 1;
    return s;
}

std::filesystem::path fixture_recording() {
    namespace rec = mqtt_engine::recording;
    char tmpl[] = "/tmp/mqtt-ui-look-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(tmpl);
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
    start.wall_us = 1'766'844'000'000'000;
    queue->offer(std::move(start));
    queue->offer(record(mqtt_core::ConnAck{}, 1, false));
    for (std::uint64_t i = 1; i < 400; ++i) {
        const std::string topic = i % 3 == 0 ? "plant/line1/temperature" : i % 3 == 1 ? "plant/line1/pressure" : "plant/line1/mode";
        const std::string payload = i % 3 == 2 ? "auto" : std::to_string(20.0 + double(i % 17) * 0.25);
        auto r = record(publish(topic, mqtt_core::QoS::AtMostOnce, 0, payload), i + 1, false);
        r.mono_us = i * 250'000;
        queue->offer(std::move(r));
    }
    queue->sender_gone();
    auto status = std::make_shared<mqtt_engine::RecordingStatus>("plant", 0, "line-1");
    rec::recording_writer({m, queue, dir, status});
    return *status->snapshot().folder;
}

struct Scene {
    const char* name;
    bool dark;
    int kind;  // 0 packets, 1 recording values, 2 recording events, 3 publish dialog, 4 rebirth dialog,
              // 5 session page, 6 subscriptions page, 7 simulator page, 8 topics page, 9 Sparkplug
              // page, 10 topic-map table, 11 topic-map YAML
};
constexpr Scene scenes[] = {{"packets-dark", true, 0},   {"packets-light", false, 0}, {"values-dark", true, 1},
                            {"values-light", false, 1},  {"events-light", false, 2},  {"publish-dark", true, 3},
                            {"publish-light", false, 3}, {"rebirth-dark", true, 4},   {"rebirth-light", false, 4},
                            {"session-dark", true, 5},   {"session-light", false, 5}, {"subs-dark", true, 6},
                            {"subs-light", false, 6},    {"sim-dark", true, 7},       {"topics-dark", true, 8},
                            {"topics-light", false, 8},  {"sparkplug-dark", true, 9}, {"sparkplug-light", false, 9},
                            {"map-dark", true, 10},      {"map-yaml-light", false, 11}};

// A live plant's connection with a session that is up and has seen the edge node, for the dialogs.
struct DialogFixture {
    mqtt_ui::Profile profile;
    mqtt_engine::ConnState session;
    mqtt_ui::dialogs::PublishDialog publish;
    mqtt_ui::dialogs::RebirthDialog rebirth;

    DialogFixture() {
        profile.id = "line-1";
        profile.name = "Plant line 1";
        profile.initials = "P1";
        profile.color = "#D6453D";
        profile.safety = mqtt_ui::Safety::Live;
        profile.url = "mqtts://broker.plant.example:8883";
        profile.identity = mqtt_ui::Username{"ops"};
        session.status.value = mqtt_engine::SessionStatus::Up{};
        session.negotiated = mqtt_engine::Negotiated{};
        mqtt_engine::SubscriptionItem sub;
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
        auto& node = session.sparkplug.nodes[{"Plant", "edge-1"}];
        node.bd_seq = 3;
        node.born = false;
    }
};

class LookApp final : public tessel_ui::App {
public:
    LookApp(tessel_ui::Context& ctx, std::string stem) : stem_(std::move(stem)), session_(fixture_session()) {
        tessel_ui::theme::install(ctx, true);
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouse;
        folder_ = fixture_recording();
        auto loaded = mqtt_engine::recording::recordings_library(folder_);
        if (loaded) {
            recording_.emplace(rv::make_view(std::move(*loaded)));
            recording_->recording.summary.manifest.dropped_packets = 12;  // to see a note band
        }
        else std::fprintf(stderr, "look: %s\n", loaded.error().c_str());
    }

    void update(tessel_ui::Context& ctx) override {
        const Scene& scene = scenes[scene_];
        ctx.set_dark(scene.dark);
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(vp->Pos);
        ImGui::SetNextWindowSize(vp->Size);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
        ImGui::Begin("look", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::GetWindowDrawList()->AddRectFilled(vp->Pos, {vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y},
                                                  ctx.colours().panel.to_imgui());
        tessel_ui::Ui ui(ctx);
        std::vector<views::ViewAction> actions;
        if (scene.kind == 0) {
            // The light picture shows the retained command with its emphasised note.
            if (!scene.dark) state_.selected = session_.last_seq;
            views::packets::PacketsPage page;
            page.salt = "look";
            page.name = "Plant line 1";
            page.session = &session_;
            page.actions = &actions;
            views::packets::show(ui, page, state_);
        } else if (scene.kind == 3) {
            mqtt_ui::dialogs::publish_dialog(ctx, dialogs_.publish, dialogs_.profile, &dialogs_.session, 1'766'830'500'000, 1);
        } else if (scene.kind == 4) {
            mqtt_ui::dialogs::show_rebirth(ctx, dialogs_.rebirth, dialogs_.profile, &dialogs_.session, 1'766'830'500'000, 1);
        } else if (scene.kind == 5) {
            workspace_.session_page(ui);
        } else if (scene.kind == 6) {
            workspace_.subs_page(ui);
        } else if (scene.kind == 7) {
            workspace_.sim_page(ui);
        } else if (scene.kind == 8) {
            workspace_.topics_page(ui);
        } else if (scene.kind == 9) {
            workspace_.sparkplug_page(ui);
        } else if (scene.kind >= 10) {
            workspace_.map_page(ui, scene.kind == 11);
        } else if (recording_) {
            recording_->tab = scene.kind == 1 ? rv::RecordingTab::Values : rv::RecordingTab::Events;
            rv::show(ui, *recording_, folder_, actions, 0);
        }
        ImGui::End();
        ImGui::PopStyleVar();
        ctx.request_repaint();
    }

    void painted(tessel_ui::Context&) override {
        if (++frames_ < 4) return;
        frames_ = 0;
        const std::string out = stem_ + "-" + scenes[scene_].name + ".png";
        if (!tessel_ui::look::write_picture(out, tessel_ui::look::read_picture())) std::fprintf(stderr, "look: could not write %s\n", out.c_str());
        else std::printf("look: %s\n", out.c_str());
        if (++scene_ == std::size(scenes)) glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
    }

private:
    std::string stem_;
    views::PacketSession session_;
    views::packets::PacketsViewState state_;
    std::filesystem::path folder_;
    std::optional<rv::RecordingView> recording_;
    DialogFixture dialogs_;
    look::WorkspaceFixture workspace_;
    std::size_t scene_ = 0;
    int frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mqtt_ui_look <output-stem>\n");
        return 2;
    }
    tessel_ui::WindowOptions options;
    options.title = "mqtt-ui look";
    options.class_name = "mqtt-ui-look";
    options.inner_width = 1400;
    options.inner_height = 820;
    auto status = tessel_ui::run_window(options, [&](tessel_ui::Context& ctx) { return std::make_unique<LookApp>(ctx, argv[1]); });
    if (!status) {
        std::fprintf(stderr, "look: %s\n", status.error().c_str());
        return 1;
    }
    return 0;
}
