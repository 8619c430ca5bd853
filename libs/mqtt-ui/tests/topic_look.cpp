// Renders the sections at the end of a topic's detail through the real window runner (under Xvfb
// with Mesa) into PNGs, in both themes, so that their look can be checked by eye. Each picture holds
// three inspector-wide columns:
//   mqtt_ui_topic_look <output-stem>   writes <stem>-sections.png, dark and light side by side
//                                      (a JSON topic with chart and form; a Sparkplug device topic
//                                      with its metrics, chips, chart and command section; a plain
//                                      topic in Hex on a read-only connection) and
//                                      <stem>-notes.png (the Text view of a
//                                      protobuf, a retained empty payload, a payload that does not
//                                      decode, a STATE topic)
#include <mqtt_ui/topics/chart_section.hpp>
#include <mqtt_ui/topics/payload_view.hpp>
#include <mqtt_ui/topics/publish_section.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <tessel_ui/ui.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <mqtt_ui_testing/text_bytes.hpp>
#include <tessel_ui_testing/look_pictures.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace topics = mqtt_ui::topics;
namespace sp = mqtt_core::sparkplug;

// A fixed time in milliseconds for messages, samples and charts, so that pictures from different
// runs can be compared.
constexpr std::int64_t now = 1'766'844'060'000;
// Three columns fit the 1400-point window: the last starts at 2 * 460 + 10 = 930 and ends at 1370.
constexpr float column_width = 440;

// The position in this list is the scene number that draw receives, so a change of order here has
// to be made there as well.
const std::vector<std::string> scene_names = {"sections", "notes"};

// Always sets a last message, which sections relies on when it dereferences e.last. The count and
// the arrivals keep their defaults.
mqtt_engine::TopicEntry entry(std::string topic, std::vector<std::uint8_t> payload, std::uint8_t view_qos, bool retain) {
    mqtt_engine::TopicEntry e;
    e.topic = std::move(topic);
    e.last = mqtt_engine::LastMessage{};
    e.last->payload = std::move(payload);
    e.last->qos = view_qos;
    e.last->retain = retain;
    e.last->time_ms = std::uint64_t(now - 2'000);
    return e;
}

using mqtt_ui_test::text_bytes;

// Data for both scenes, built once. The scenes pick entries by index, so a new one belongs at the
// end or the indices in draw have to move with it.
struct Fixture {
    mqtt_ui::store::Profile bench, read_only, live;
    mqtt_engine::EdgeNodeState node;
    std::vector<mqtt_engine::TopicEntry> entries;
    std::vector<mqtt_ui::topic_maps::TopicMap> maps;
    std::map<std::string, std::string, std::less<>> chart_metrics;
    std::map<std::string, mqtt_ui::views::PublishForm, std::less<>> forms;

    Fixture() {
        bench.id = "bench";
        bench.name = "Bench";
        bench.safety = mqtt_ui::store::Safety::Bench;
        // The profiles are copies of bench and share its id; they differ in name and in safety,
        // which decides what the publish section offers.
        read_only = bench;
        read_only.name = "Plant line 1";
        read_only.safety = mqtt_ui::store::Safety::ReadOnly;
        live = bench;
        live.name = "Plant line 2";
        live.safety = mqtt_ui::store::Safety::Live;

        node.group_id = "plant";
        node.edge_node_id = "line-a";
        node.born = true;
        auto& device = node.devices["cold-room-1"];
        device.device_id = "cold-room-1";
        // Adds a metric to the device with 90 samples, one per second, the last of them 1 s before
        // the fixed time. The values swing by 1.5 around the base and rise by 0.8 after sample 60,
        // so the chart has a visible step: Temperature starts at 4.5 + sin(0) * 1.5 = 4.5.
        const auto metric = [&](std::string name, std::uint64_t alias, sp::DataType type, double base) {
            mqtt_engine::MetricState m;
            m.name = std::move(name);
            m.alias = alias;
            m.datatype = type;
            for (int i = 0; i < 90; ++i)
                m.history.emplace_back(std::uint64_t(now - 90'000 + i * 1'000), base + std::sin(i / 9.0) * 1.5 + (i > 60 ? 0.8 : 0));
            device.metrics.push_back(std::move(m));
        };
        metric("bdSeq", 0, sp::datatype::Int64, 3);
        metric("Temperature", 1, sp::datatype::Float, 4.5);
        metric("Humidity", 2, sp::datatype::Float, 61);
        metric("Door open", 3, sp::datatype::Boolean, 0);
        metric("Compressor current", 4, sp::datatype::Double, 7.2);
        metric("Setpoint", 5, sp::datatype::Float, 4);
        metric("Defrost cycles", 6, sp::datatype::UInt32, 12);

        sp::Payload ddata;
        ddata.timestamp = std::uint64_t(now - 2'000);
        ddata.seq = 17;
        // These metrics carry an alias and no name, as data messages may after a birth. Aliases 1
        // and 2 are Temperature and Humidity in the device above, which is where the names have to
        // come from.
        for (auto [alias, value] : {std::pair{1, 4.7f}, {2, 62.5f}}) {
            sp::Metric m;
            m.alias = std::uint64_t(alias);
            m.timestamp = std::uint64_t(now - 2'000);
            m.value = sp::MetricValue{sp::FloatValue{value}};
            ddata.metrics.push_back(m);
        }
        // Alias 3 is "Door open". Unlike the two before it, this metric has no timestamp of its
        // own.
        sp::Metric door;
        door.alias = 3;
        door.value = sp::MetricValue{sp::BooleanValue{false}};
        ddata.metrics.push_back(door);
        // No metric of the device has alias 40, so no name can be found for it, and it is null as
        // well: the picture shows how such a row looks.
        sp::Metric stray;
        stray.alias = 40;
        stray.datatype = 40;
        stray.is_null = true;
        ddata.metrics.push_back(stray);

        auto json = entry("plant/line-1/temp", text_bytes(R"({"ts": 1766844058000, "temp": 21.5, "unit": "C", "probe": {"id": "p-7", "ok": true, "cal": [0.1, null]}})"), 2, false);
        // One sample per second for 100 s, rounded to tenths and lying between 20 and 22.
        for (int i = 0; i < 100; ++i) json.samples.emplace_back(now - 100'000 + i * 1'000, 21 + std::round(std::sin(i / 12.0) * 10) / 10);
        entries.push_back(std::move(json));
        entries.push_back(entry("spBv1.0/plant/DDATA/line-a/cold-room-1", sp::pb::encode_payload(ddata), 0, false));
        entries.push_back(entry("plant/line-1/raw", {0x00, 0x01, 0x7f, 0x80, 0xff, 'h', 'e', 'l', 'l', 'o', 0x0d, 0x0a, 0x10, 0x20, 0x30,
                                                     0x40, 0x50, 0x60, 0x70, 0xa5, 0x5a},
                                0, false));
        // The same payload as the device topic, now under a node topic. It is drawn twice in the
        // second scene, with and without the node.
        entries.push_back(entry("spBv1.0/plant/NDATA/line-a", sp::pb::encode_payload(ddata), 0, false));
        entries.push_back(entry("plant/line-1/cleared", {}, 0, true));
        entries.push_back(entry("spBv1.0/plant/NDATA/line-b", {0x08, 0xff}, 0, false));
        entries.push_back(entry("spBv1.0/STATE/scada-1", text_bytes(R"({"online": true, "timestamp": 1766844000000})"), 1, true));

        mqtt_ui::topic_maps::TopicMap m;
        // The first two entries select a value by metric name, the last by a path into the JSON
        // document. Each gives the field and the unit of the mapped value.
        m.doc.entries = {{"spBv1.0/plant/DDATA/line-a/cold-room-1", "Temperature", std::nullopt, "t", "\u00b0C"},
                         {"spBv1.0/plant/DDATA/line-a/cold-room-1", "Humidity", std::nullopt, "h", "%"},
                         {"plant/line-1/temp", std::nullopt, "$.temp", "t", "\u00b0C"}};
        maps.push_back(std::move(m));
        // The form is keyed by topic, so this half-typed text appears in the column of the first
        // entry.
        forms["plant/line-1/temp"] = {"{\"temp\": 21.5", 1, true};  // not valid JSON yet: the hint warns
    }
};

class LookApp final : public tessel_ui::look::ThemedScenes {
public:
    // The size given here repeats the one passed to run_look in main; the two have to be changed
    // together.
    LookApp(tessel_ui::Context& ctx, std::string stem, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, scene_names, {1400, 980}) {}

private:
    // Nothing to put back between scenes: they draw from the same fixture, and sections empties
    // the action list itself.
    void reset(int) override {}

    void draw(tessel_ui::Ui& ui, int scene, int) override {
        if (scene == 0) {
            // The three columns of this scene use a live, a bench and a read-only profile, so the
            // publish section is seen once under each.
            column(ui, 0, [&](tessel_ui::Ui& col) { sections(col, f_.entries[0], f_.live, nullptr, mqtt_ui::plugin::PayloadNotation::Decoded); });
            column(ui, 1, [&](tessel_ui::Ui& col) { sections(col, f_.entries[1], f_.bench, &f_.node, mqtt_ui::plugin::PayloadNotation::Decoded); });
            column(ui, 2, [&](tessel_ui::Ui& col) { sections(col, f_.entries[2], f_.read_only, nullptr, mqtt_ui::plugin::PayloadNotation::Hex); });
        } else {
            column(ui, 0, [&](tessel_ui::Ui& col) {
                sections(col, f_.entries[3], f_.bench, &f_.node, mqtt_ui::plugin::PayloadNotation::Text);
                sections(col, f_.entries[4], f_.bench, nullptr, mqtt_ui::plugin::PayloadNotation::Hex);
            });
            column(ui, 1, [&](tessel_ui::Ui& col) {
                sections(col, f_.entries[5], f_.live, nullptr, mqtt_ui::plugin::PayloadNotation::Decoded);
                // The entry from the first column again, but decoded and without a node, so there
                // is no birth in which its aliases could be looked up.
                sections(col, f_.entries[3], f_.bench, nullptr, mqtt_ui::plugin::PayloadNotation::Decoded);
            });
            column(ui, 2, [&](tessel_ui::Ui& col) { sections(col, f_.entries[6], f_.bench, nullptr, mqtt_ui::plugin::PayloadNotation::Decoded); });
        }
    }

    // Draws the body in the column with the given index, counted from the left. The background is
    // painted first, since anything painted later lies on top of it.
    template <class Body>
    void column(tessel_ui::Ui& ui, int index, Body&& body) {
        const float left = ui.max_rect().min.x + float(index) * (column_width + 20) + 10;
        const tessel_ui::Rect rect{{left, ui.max_rect().min.y}, {left + column_width, ui.max_rect().max.y}};
        ui.painter().rect_filled(rect, 0, ui.colours().popup);
        ui.child(rect, [&](tessel_ui::Ui& col) { col.vertical(body); });
    }

    void sections(tessel_ui::Ui& ui, const mqtt_engine::TopicEntry& e, const mqtt_ui::store::Profile& profile,
                  const mqtt_engine::EdgeNodeState* node, mqtt_ui::plugin::PayloadNotation view) {
        const mqtt_engine::DeviceState* device = nullptr;
        // A device is looked up for the one topic that names it, and only if a node was given. The
        // other topics get a null device, also when the node is there.
        if (node && e.topic.ends_with("cold-room-1")) device = &node->devices.at("cold-room-1");
        topics::payload_section(ui, {e.topic, *e.last, view, node, f_.maps, actions_});
        topics::chart_section(ui, {e, device, f_.maps, now, f_.chart_metrics});
        topics::publish_section(ui, {profile, e, node, f_.forms, actions_});
        // Nobody carries out the actions here. They are dropped after each topic, as the list
        // would otherwise grow with the frames.
        actions_.clear();
    }

    // Kept as a member because the sections take references to its maps and forms in each frame.
    Fixture f_;
    std::vector<mqtt_ui::plugin::MqttAction> actions_;
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "mqtt-ui topic look", 1400, 980, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<LookApp>(ctx, std::move(stem), ok);
    });
}
