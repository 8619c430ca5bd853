// Renders the topic detail pane, its banners and the host application pane through the real window
// runner (under Xvfb with Mesa) into PNGs with the dark and light themes side by side:
//   mqtt_ui_detail_look <output-stem>   writes <stem>-topic-command.png, -topic-json.png,
//                                        -topic-narrow.png, -host.png, -node.png, -device.png
#include <mqtt_ui/topics/detail.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <tessel_ui/runner.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <imgui.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tessel_ui_testing/look_pictures.hpp>

#include "look_workspace.hpp"

namespace {

// The runner's window and the scenes share this size, and the narrow scene derives the bottom of
// its panes from the height.
constexpr int width = 1400;
constexpr int height = 1000;

namespace sp = mqtt_core::sparkplug;

class Look final : public tessel_ui::look::ThemedScenes {
public:
    // A scene is known by its place in this list of names, 0 for topic-command up to 5 for device.
    // reset and draw both test those numbers, so a name added or moved here means changing them
    // too. The session is filled once, in this constructor, and shared by all the scenes.
    Look(tessel_ui::Context& ctx, std::string stem, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, {"topic-command", "topic-json", "topic-narrow", "host", "node", "device"}, {float(width), float(height)}) {
        auto& s = f_.session;
        const std::int64_t now = look::WorkspaceFixture::now;
        // The retained DCMD carries a real command; the dead pump's last data is 3 minutes old.
        sp::Payload cmd;
        // Times are in milliseconds and relative to the fixture's fixed now, so the ages in the
        // pictures do not drift; this one is 45 seconds old.
        cmd.timestamp = std::uint64_t(now - 45'000);
        cmd.metrics.push_back(sp::Metric::make("Device Control/Rebirth", sp::datatype::Boolean, {sp::TypedValue::Boolean{true}}));
        // The lookup is dereferenced at once, so the fixture must already hold this topic together
        // with a last message.
        s.topics.find("spBv1.0/plant/DCMD/line-a/pump-2")->second.last->payload = sp::pb::encode_payload(cmd);
        s.topics.find("spBv1.0/plant/DCMD/line-a/pump-2")->second.last->retain = true;
        s.sparkplug.nodes[{"plant", "line-a"}].devices["pump-2"].last_message = std::uint64_t(now - 180'000);
        auto& json = s.topics.find("plant/line-1/temp")->second;
        json.count = 12'345;
        json.retained = true;
        json.last->properties.push_back(mqtt_core::PayloadFormatIndicator{1});
        json.last->properties.push_back(mqtt_core::ContentType{"application/json"});
        json.last->properties.push_back(mqtt_core::MessageExpiryInterval{60});
        json.last->properties.push_back(mqtt_core::UserProperty{{"site", "plant-a"}});
        // Unlike the lookups above, this adds the topic when it is absent, so its name has to be
        // filled in by hand.
        auto& state = s.topics["spBv1.0/STATE/scada-1"];
        state.topic = "spBv1.0/STATE/scada-1";
        const std::string doc = R"({"online": true, "timestamp": 1766843460000, "hosts": [1, {"b": null}]})";
        // The message arrived 600'000 ms, ten minutes, before now.
        state.last = mqtt_engine::LastMessage{mqtt_core::Bytes(doc.begin(), doc.end()), {}, {}, std::uint64_t(now - 600'000), 0, true, 1};
        state.retained = true;
        add_node_values();
    }

private:
    // A Template and a DataSet among the edge node's birth metrics, a device whose data tells its lag.
    void add_node_values() {
        auto& node = f_.session.sparkplug.nodes[{"plant", "line-a"}];
        node.next_seq = 18;
        mqtt_engine::MetricState bd;
        bd.name = "bdSeq";
        bd.datatype = sp::datatype::Int64;
        bd.birth_sample.value = bd.current.value = sp::TypedValue{sp::TypedValue::Int{4}};
        // bdSeq goes to the front so that back() below still names the fixture's own last metric.
        // For the same reason the motor and shifts metrics are appended only after that one is
        // changed.
        node.metrics.insert(node.metrics.begin(), bd);
        // Birth and current value differ here, 1.25 against 1.5, while bdSeq holds 4 in both, so
        // the node picture has a changed and an unchanged metric.
        node.metrics.back().birth_sample.value = sp::TypedValue{sp::TypedValue::Double{1.25}};
        node.metrics.back().current.value = sp::TypedValue{sp::TypedValue::Double{1.5}};
        sp::Template motor;
        motor.version = "v2";
        motor.template_ref = "Motor";
        motor.parameters.push_back({"max_rpm", sp::datatype::UInt32, sp::TypedValue{sp::TypedValue::UInt{3000}}});
        motor.metrics.push_back(sp::Metric::make("rpm", sp::datatype::UInt32, {sp::TypedValue::UInt{1480}}));
        motor.metrics.push_back(sp::Metric::make("running", sp::datatype::Boolean, {sp::TypedValue::Boolean{true}}));
        sp::Metric fault = sp::Metric::make("fault", sp::datatype::String, {sp::TypedValue::Text{""}});
        // The metric is marked null although it was made with a text value.
        fault.is_null = true;
        motor.metrics.push_back(fault);
        mqtt_engine::MetricState m;
        m.name = "motor";
        m.datatype = sp::datatype::Template;
        m.birth_sample.value = m.current.value = sp::TypedValue{motor};
        node.metrics.push_back(m);
        sp::DataSet shifts;
        shifts.num_of_columns = 3;
        shifts.columns = {"shift", "units"};
        shifts.types = {sp::datatype::String, sp::datatype::UInt32};
        // The first row is complete, "early" with 412; the second has no value in its units cell,
        // which shows how a null cell is drawn.
        shifts.rows = {{sp::TypedValue{sp::TypedValue::Text{"early"}}, sp::TypedValue{sp::TypedValue::UInt{412}}},
                       {sp::TypedValue{sp::TypedValue::Text{"late"}}, std::nullopt}};
        // m is used again after push_back has copied it, so the motor metric stays as it was.
        // Whatever is not assigned anew would carry over, hence name, datatype and both values are
        // all set.
        m.name = "shifts";
        m.datatype = sp::datatype::DataSet;
        m.birth_sample.value = m.current.value = sp::TypedValue{shifts};
        node.metrics.push_back(m);
        auto& pump = node.devices["pump-2"];
        // front() needs the fixture's pump to have at least one metric.
        pump.metrics.front().alias = 2;
        pump.metrics.front().birth_sample.value = sp::TypedValue{sp::TypedValue::Float{4.0f}};
        mqtt_engine::MetricState running;
        running.name = "running";
        running.datatype = sp::datatype::Boolean;
        // Born true and now false: a boolean that changed since the birth.
        running.birth_sample.value = sp::TypedValue{sp::TypedValue::Boolean{true}};
        running.current.value = sp::TypedValue{sp::TypedValue::Boolean{false}};
        pump.metrics.push_back(running);
    }

    // The topics state is rebuilt whole, which drops anything an earlier scene left in it; of the
    // Sparkplug state only the selection is set. Selections are paths: "plant/line-a" is a node,
    // "plant/line-a/pump-2" a device, and a bare "scada-1" the host.
    void reset(int scene) override {
        f_.topics = {};
        f_.topics.selected = scene == 1 ? "plant/line-1/temp" : "spBv1.0/plant/DCMD/line-a/pump-2";
        f_.sparkplug.selected = scene == 4 ? "plant/line-a" : scene == 5 ? "plant/line-a/pump-2" : "scada-1";
    }

    // Scenes 3 to 5 draw the Sparkplug page and 0 and 1 the topics page, so only scene 2,
    // topic-narrow, gets past the two returns.
    void draw(tessel_ui::Ui& ui, int scene, int) override {
        if (scene >= 3) return f_.sparkplug_page(ui);
        if (scene < 2) return f_.topics_page(ui);
        // The pane alone at 440 points, where the banner's action goes under its text, and at 600.
        std::vector<mqtt_ui::plugin::MqttAction> actions;
        // Actions the panes ask for land in a local list that is dropped when draw returns, so
        // nothing is carried out.
        const mqtt_ui::views::PageContext page{f_.shared, f_.profile, {}, actions, &f_.session, look::WorkspaceFixture::now, mqtt_ui::plugin::PayloadNotation::Decoded};
        const auto& topic = f_.session.topics.find("spBv1.0/plant/DCMD/line-a/pump-2")->second;
        // The left edge picks the right one: 20 to 460 is 440 wide, 500 to 1100 is 600 wide. Both
        // panes draw the same topic with the same view state.
        for (const float left : {20.0f, 500.0f})
            ui.child(tessel_ui::Rect{{left, 20}, {left == 20 ? 460.0f : 1100.0f, float(height) - 20}},
                     [&](tessel_ui::Ui& pane) { mqtt_ui::topics::topic_detail(pane, page, f_.topics, f_.session, topic, f_.maps); });
    }

    // Built after the base class, so the session can be changed only from the constructor's body
    // on.
    look::WorkspaceFixture f_;
};

}  // namespace

// The scenes are made by a callback because they need the context that the runner supplies. ok is
// passed on by reference, so it has to outlive them.
int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "mqtt-ui detail look", width, height, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<Look>(ctx, std::move(stem), ok);
    });
}
