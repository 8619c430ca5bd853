// The chart section of a topic's detail: the last two minutes of one value. For a Sparkplug device
// topic (NBIRTH, NDATA, DBIRTH, DDATA with a known device) one numeric metric of the device at a
// time, picked with chips; for any other topic that is not a Sparkplug message topic the number the
// engine extracts from each payload. What is charted is worked out by the pure functions, so that
// it can be checked without drawing; `chart_section` draws it.
#pragma once

#include <mqtt_ui/topic_maps/loaded.hpp>
#include <mqtt_ui/topics/value_chart.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::topics {

// The one series handed to the chart widget.
struct ChartSeries {
    std::string name;
    ChartSamples values{};
    std::string unit;  // empty when no topic map gives one
    tessel_ui::Colour colour;
};

// The theme's series colour (#3987E5 dark, #2A78D6 light).
tessel_ui::Colour series_colour(const tessel_ui::theme::Colours& colours);

// The device's metrics that can be charted, in birth order: Int8 … Double, neither "alarm_code"
// nor a "bdSeq" counter.
std::vector<const mqtt_engine::MetricState*> chartable_metrics(const mqtt_engine::DeviceState& device);

// Whether the topic gets the Sparkplug metric chart (given its device), and whether it gets the
// plain one.
bool metric_chart_topic(std::string_view topic);
bool plain_chart_topic(std::string_view topic);

// The plain chart's label: "$.key" for the first numeric member (other than "ts") of a JSON object
// payload, else "value".
std::string plain_series_label(std::span<const std::uint8_t> payload);

// The series for a history with its name; the unit from the first map that has one for (topic, name).
ChartSeries chart_series(std::string_view topic, std::string name, std::span<const ValuePoint> history, std::int64_t now_ms,
                         std::span<const topic_maps::TopicMap> maps, const tessel_ui::theme::Colours& colours);

// The chart of 120 samples under the widget id "mq-chart" + topic: 120 px plot, legend, no fill.
void topic_chart(tessel_ui::Ui& ui, std::string_view topic, const ChartSeries& series);

// The chip row over a Sparkplug chart: at most four chips, as many as fit, the chosen metric always
// among them. `chosen` comes back as the picked metric's name (the first metric's when the name it
// held is not in the list).
void metric_chips(tessel_ui::Ui& ui, std::span<const std::string> metrics, std::string& chosen);

struct ChartSection {
    const mqtt_engine::TopicEntry& topic;
    const mqtt_engine::DeviceState* device = nullptr;  // the topic's device, when the session knows it
    std::span<const topic_maps::TopicMap> maps;
    std::int64_t now_ms = 0;
    std::map<std::string, std::string, std::less<>>& chart_metrics;  // the metric chosen per topic
};

// Draws nothing when the topic has nothing to chart.
void chart_section(tessel_ui::Ui& ui, const ChartSection& in);

}  // namespace mqtt_ui::topics
