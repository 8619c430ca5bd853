// Renders the MQTT decoder page and the MQTT part of the certificates page through the real window
// runner (under Xvfb with Mesa) into PNGs, in both themes, so that their look can be checked by eye:
//   mqtt_ui_explorer_look <output-stem>   writes <stem>-decoder.png, -decoder-broken.png (bytes that
//                                         stop decoding), -certs.png, -browse.png (the Browse section's
//                                         topic tree), -decoder-narrow.png, -connection.png (the new
//                                         connection dialog on its Identity section), dark and light
//                                         side by side
#include <mqtt_ui/proto/decoder_samples.hpp>
#include <mqtt_ui/dialogs/host.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <mqtt_engine/topic_table.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/ui.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tessel_ui_testing/look_pictures.hpp>

#include "seed_samples.hpp"

#include <string>
#include <vector>

namespace {

using mqtt_ui_test::PluginProbe;

// All times in the scenes derive from this fixed instant, so the pictures do not change with the
// day they are rendered. It is 1766830500 in seconds, the "ts" of the first temp payload below.
constexpr std::int64_t now_ms = 1'766'830'500'000;
constexpr std::int64_t day_ms = 86'400'000;

// A decoded packet, bytes that stop decoding, certificates, the topic tree, the decoded packet on a
// page too narrow for the list beside the bytes, and the connection dialog.
enum Kind { Decoded, Broken, Certificates, Browse, DecodedNarrow, Connection };
// Indexed by Kind, so both lists must keep the same order: scene 3 is Browse and "browse". The
// names also become the suffixes of the PNG files.
const std::vector<std::string> scene_names = {"decoder", "decoder-broken", "certs", "browse", "decoder-narrow", "connection"};

// Feeds one message into the session's topic table without a broker. Only the topic bookkeeping
// changes here; Sparkplug state is not derived from the payload.
void arrive(mqtt_engine::ConnState& s, const std::string& topic, std::string_view payload, bool retain = false, bool command = false) {
    mqtt_core::Publish p;
    p.topic = topic;
    p.payload.assign(payload.begin(), payload.end());
    p.retain = retain;
    // The topic is noted as new only when record_arrival returns true.
    if (mqtt_engine::record_arrival(s.topics, s.untracked_messages, 10'000, 10, mqtt_engine::Arrival{topic, &p, {}, now_ms, 0, command}))
        s.new_topics.note(topic);
}

// A session with plain, retained, Sparkplug, $SYS and storm topics.
mqtt_engine::ConnState browse_session() {
    namespace sp = mqtt_core::sparkplug;
    mqtt_engine::ConnState s;
    s.conn_id = "line-a";
    s.generation = 1;
    s.status.value = mqtt_engine::SessionStatus::Up{};
    arrive(s, "plant/line1/temp", R"({"ts": 1766830500, "temp": 21.5, "unit": "C"})");
    // A second message on the same topic, with temp going from 21.5 to 21.6, gives this topic more
    // than one arrival.
    arrive(s, "plant/line1/temp", R"({"ts": 1766830501, "temp": 21.6, "unit": "C"})");
    arrive(s, "plant/line1/state", "running since the morning shift", true);
    arrive(s, "plant/line1/valve/cmd", "open", true, true);
    arrive(s, "plant/line2/pressure", "4.25");
    arrive(s, "plant/line2/description", R"({"description": "secondary compressor loop"})", true);
    // The payload "x" is a mere placeholder: these arrivals create the tree's topics, and the
    // metrics are filled in by hand further down.
    arrive(s, "spBv1.0/Plant/DDATA/edge1/pump", "x");
    arrive(s, "spBv1.0/Plant/DDATA/edge1/fan", "x");
    arrive(s, "spBv1.0/Plant/NDEATH/edge2", "x");
    arrive(s, "$SYS/broker/version", "mosquitto version 2.0.18");
    for (int i = 0; i < 5; ++i) arrive(s, "bench/storm/" + std::to_string(i), "1");
    // The key repeats the "Plant" and "edge1" segments of the DDATA topics above, and the device
    // keys repeat their last segment, so that the metrics belong to topics that exist in the tree.
    auto& node = s.sparkplug.nodes[{"Plant", "edge1"}];
    node.born = true;
    auto& pump = node.devices["pump"];
    pump.device_id = "pump";
    pump.born = true;
    mqtt_engine::MetricState temp;
    temp.name = "temp_room";
    temp.current.value = sp::TypedValue{sp::TypedValue::Float{22.37f}};
    pump.metrics.push_back(temp);
    auto& fan = node.devices["fan"];
    fan.device_id = "fan";
    mqtt_engine::MetricState rpm;
    rpm.name = "rpm";
    rpm.current.value = sp::TypedValue{sp::TypedValue::Int{880}};
    fan.metrics.push_back(rpm);
    return s;
}

// Returns a copy of the sample's bytes, or an empty vector when no sample has this id.
std::vector<std::uint8_t> sample(std::string_view id) {
    for (const auto& s : mqtt_ui::proto::decoder_samples_list())
        if (s.id == id) return s.bytes;
    return {};
}

// Holds one plugin with seeded state that all scenes share. The constructor prepares the data,
// reset sets up what a scene needs before it is drawn, and draw picks the plugin view for the
// scene number.
class LookApp final : public tessel_ui::look::ThemedScenes {
public:
    LookApp(tessel_ui::Context& ctx, std::string stem, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, scene_names, {1100, 720}) {
        // The context gets the same clock as the arrivals and the certificate dates, so ages and
        // remaining days are measured from one instant.
        f_.ctx.now_ms = std::uint64_t(now_ms);
        for (const char* id : {"line-a", "line-b"}) {
            mqtt_ui::store::Profile p;
            p.id = id;
            p.name = id;
            p.url = "mqtts://broker.plant.example:8883";
            // id[5] is the letter after "line-", so it tells the two profiles apart.
            p.color = id[5] == 'a' ? "#1E9AA6" : "#D6453D";
            p.identity = mqtt_ui::store::Certificate{"/etc/halvex/client.pem", "/etc/halvex/client.key"};
            (void)PluginProbe::store(plugin_).upsert(p);
            mqtt_engine::CertSummary cert;
            cert.subject = id[5] == 'a' ? "O=Plant, CN=ops-client-a" : "O=Plant, CN=ops-client-b";
            // One certificate ends 12 days after now_ms and the other 400 days after it, which
            // shows a near and a distant expiry on one page.
            cert.not_after_ms = id[5] == 'a' ? now_ms + 12 * day_ms : now_ms + 400 * day_ms;
            PluginProbe::cert_cache(plugin_)[id] = {cert};
        }
        // Only "line-a" gets a live session; its conn_id equals the profile id. "line-b" exists as
        // a profile with a certificate.
        PluginProbe::engine(plugin_)->shared()->write([](mqtt_engine::shared::State& st) { st.conns.push_back(browse_session()); });
        // The key is the connection id, a colon and the topic path. Counting from zero, edge1 is
        // at depth 3, below spBv1.0, Plant and DDATA.
        PluginProbe::browse(plugin_).toggle("line-a:spBv1.0/Plant/DDATA/edge1", false);  // depth 3 starts closed
        publish_ = sample("publish_v5_qos1_retain_user_prop");
        broken_ = sample("connack_v5_props");
        // Cutting the last nine bytes leaves a packet that ends too early. The sample must be at
        // least nine bytes long, since the subtraction is unsigned.
        broken_.resize(broken_.size() - 9);
    }

private:
    void reset(int scene) override {
        if (scene != Connection) return;
        plugin_.open_connection(f_.ctx, std::nullopt);
        // open_connection has to run first: the dialog is dereferenced here, and std::get throws
        // if the host holds another kind of dialog.
        auto& dialog = std::get<mqtt_ui::connection_dialog::ConnectionDialog>(*PluginProbe::dialog_host(plugin_).dialog);
        dialog.form.section = mqtt_ui::connection_dialog::FormSection::Identity;
    }

    void draw(tessel_ui::Ui& ui, int scene, int) override {
        if (scene == Connection) {
            plugin_.show_dialogs(f_.ctx, ui);
            return;
        }
        const bool side = scene == Certificates || scene == Browse;
        // Side panels get 360 and the narrow decoder 720; the other scenes take the full width.
        // The height is always that of the window area.
        const float width = scene == DecodedNarrow ? 720 : side ? 360 : ui.max_rect().width();
        const tessel_ui::Rect area(ui.max_rect().min, {ui.max_rect().min.x + width, ui.max_rect().max.y});
        ui.child(area, [&](tessel_ui::Ui& page) {
            switch (Kind(scene)) {
                case Decoded:
                case DecodedNarrow:
                    // Selected before decode_view runs, so both widths show the same entry.
                    PluginProbe::decoder_page(plugin_).selected = 6;
                    plugin_.decode_view(f_.ctx, publish_, "mqtt5", page);
                    break;
                case Broken: plugin_.decode_view(f_.ctx, broken_, "mqtt5", page); break;
                case Certificates: plugin_.certificates_section(f_.ctx, page); break;
                case Browse: plugin_.browse_panel(f_.ctx, "line-a", page); break;
                case Connection: break;  // drawn above, over the whole window
            }
        });
    }

    hvx_test::TempDir dir_;
    // Members are initialised in declaration order, so this must stay between dir_ and plugin_:
    // the directory exists first, then the file is seeded, and only then is the plugin built on
    // the same path.
    bool seeded_ = mqtt_ui_test::seed_samples(dir_ / "mqtt" / "connections.json");
    mqtt_ui::plugin::MqttPlugin plugin_{{dir_ / "mqtt" / "connections.json", dir_ / "mqtt" / "recordings"},
                                       mqtt_ui::plugin::PluginOptions{}};
    halvex_test::CtxFixture f_;
    std::vector<std::uint8_t> publish_, broken_;
};

}  // namespace

// The window size given here is the same 1100 by 720 that LookApp passes to ThemedScenes, so
// change both together.
int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "mqtt-ui explorer look", 1100, 720, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<LookApp>(ctx, std::move(stem), ok);
    });
}
