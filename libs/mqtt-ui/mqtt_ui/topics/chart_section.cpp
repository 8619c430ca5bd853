/*
 * Chooses what a topic's chart shows and draws it. The topic is sorted first: Sparkplug birth and
 * data messages chart one metric of the device, topics that are no Sparkplug message chart the
 * samples stored with the topic, and other Sparkplug messages get no chart. Both branches convert
 * their history to points, build one series with a unit from the topic maps, and hand it to the
 * same drawing function. The metric chosen for each topic lives in the caller's map, which is read
 * before the chips are drawn and written after them.
 */
#include <mqtt_ui/topics/chart_section.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/topics/payload_view.hpp>
#include <mqtt_ui/views/value_texts.hpp>

#include <mqtt_core/sparkplug/topic.hpp>

#include <tessel_ui/widgets/chart.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <variant>

namespace mqtt_ui::topics {
namespace {

namespace sp = mqtt_core::sparkplug;
namespace seg = tessel_ui::widgets::seg;
using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr std::string_view hourglass_glyph = "\uE296";

// Relies on the order of the Sparkplug type codes, where the integer and floating-point types run
// without a gap from Int8 (1) to Double (10); Boolean (11) and String (12) fall outside. A metric
// without a datatype is not charted.
bool chartable_datatype(std::optional<sp::DataType> datatype) {
    return datatype && *datatype >= sp::datatype::Int8 && *datatype <= sp::datatype::Double;
}

// Serves both metric histories and topic samples: the elements only have to unpack into a time and
// a value.
std::vector<ValuePoint> points(const auto& history) {
    std::vector<ValuePoint> out;
    out.reserve(history.size());
    for (const auto& [time, value] : history) out.emplace_back(std::int64_t(time), value);
    return out;
}

}  // namespace

tessel_ui::Colour series_colour(const tessel_ui::theme::Colours& colours) { return colours.series_1; }

// The pointers refer to the device's own metrics, so they hold only while that list is left
// unchanged.
std::vector<const mqtt_engine::MetricState*> chartable_metrics(const mqtt_engine::DeviceState& device) {
    std::vector<const mqtt_engine::MetricState*> out;
    for (const mqtt_engine::MetricState& m : device.metrics)
        if (chartable_datatype(m.datatype) && m.name != "alarm_code" && !m.name.starts_with("bdSeq")) out.push_back(&m);
    return out;
}

bool metric_chart_topic(std::string_view topic) {
    const auto parsed = sp::SparkplugTopic::parse(topic);
    const auto* message = parsed ? parsed->as_message() : nullptr;
    if (!message) return false;
    using T = sp::MessageType;
    const T type = message->message_type;
    return type == T::NBirth || type == T::NData || type == T::DBirth || type == T::DData;
}

// Not the plain negation of metric_chart_topic: a Sparkplug message such as NDEATH fails both
// tests. A topic that parses as Sparkplug but is not a message is plain.
bool plain_chart_topic(std::string_view topic) {
    const auto parsed = sp::SparkplugTopic::parse(topic);
    return !parsed || !parsed->as_message();
}

// Looks at top-level members only, in their listed order: {"ts":1,"id":"x","temp":21.5} gives
// "$.temp". The result is also the name under which chart_series looks up the unit.
std::string plain_series_label(std::span<const std::uint8_t> payload) {
    const auto doc = views::parse_json(payload);
    const auto* object = doc ? std::get_if<views::JsonValue::Object>(&doc->value) : nullptr;
    if (object)
        for (const views::JsonMember& member : object->members)
            if (member.first != "ts" && std::holds_alternative<views::JsonValue::Number>(member.second.value)) return "$." + member.first;
    return "value";
}

ChartSeries chart_series(std::string_view topic, std::string name, std::span<const ValuePoint> history, std::int64_t now_ms,
                         std::span<const topic_maps::TopicMap> maps, const tessel_ui::theme::Colours& colours) {
    ChartSeries series;
    // The unit lookup needs `name`, so it has to run before the name is moved into the series on
    // the next line.
    series.unit = map_unit(maps, topic, name).value_or(std::string());
    series.name = std::move(name);
    series.values = chart_samples(history, now_ms);
    series.colour = series_colour(colours);
    return series;
}

void topic_chart(Ui& ui, std::string_view topic, const ChartSeries& series) {
    namespace chart = tessel_ui::widgets::chart;
    // The chart's configuration only refers to this object through a span, so it must live until
    // the chart has been shown.
    const chart::Series one{std::nullopt, series.name, series.values, series.unit, series.colour};
    chart::Chart config;
    config.decimals = std::uint16_t(chart_decimals(series.values));
    // The id depends on the topic and not on the metric, so picking another chip keeps the same
    // widget id.
    config.id = tessel_ui::Id::global("mq-chart").with(topic).value();
    config.series = std::span<const chart::Series>(&one, 1);
    config.interval = 1;
    config.height = 120;
    config.legend = true;
    config.fill = false;
    // The plot and its legend row, inset like the other sections.
    const tessel_ui::Response area = ui.allocate({ui.available_width(), config.height + 20}, tessel_ui::Sense::Hover);
    ui.child(tessel_ui::Rect{{area.rect.min.x + 12, area.rect.min.y}, {area.rect.max.x - 12, area.rect.max.y}},
             [&](Ui& inner) { chart::show(inner, config); });
}

// Works in two passes: the first chips are laid out to measure their widths, then metric_chip_row
// decides which ones are shown. An empty list leaves `chosen` untouched.
void metric_chips(Ui& ui, std::span<const std::string> metrics, std::string& chosen) {
    if (metrics.empty()) return;
    const auto& c = ui.colours();
    std::vector<seg::Segment<std::size_t>> candidates;
    std::vector<float> widths;
    for (std::size_t i = 0; i < std::min(metrics.size(), max_metric_chips); ++i) {
        // Each segment's value is the index in `metrics`, not its position in the row, so the pick
        // stays right when the row leaves out some metrics.
        candidates.push_back({metrics[i], std::nullopt, std::nullopt, std::nullopt, i, true});
        widths.push_back(seg::chip_layout(ui.fonts(), candidates.back(), c.text, c.text_muted).width);
    }
    // The 24 taken off is the 12 of space before the row plus the same at the right.
    const ChipRow row = metric_chip_row(metrics, chosen, widths, ui.available_width() - 24);
    std::vector<seg::Segment<std::size_t>> shown;
    for (const std::size_t i : row.shown) shown.push_back({metrics[i], std::nullopt, std::nullopt, std::nullopt, i, true});
    std::size_t picked = row.chosen;
    ui.horizontal([&](Ui& line) {
        line.add_space(12);
        seg::show(line, std::span<const seg::Segment<std::size_t>>(shown), picked);
    });
    // Written on every call, even without a click, so a name that is not in the list is replaced
    // here.
    chosen = metrics[picked];
}

void chart_section(Ui& ui, const ChartSection& in) {
    const auto& c = ui.colours();
    const std::string& topic = in.topic.topic;
    if (metric_chart_topic(topic)) {
        // Without a known device, or without a chartable metric, not even the section header is
        // drawn.
        if (!in.device) return;
        const auto chartable = chartable_metrics(*in.device);
        if (chartable.empty()) return;
        std::vector<std::string> names;
        for (const auto* m : chartable) names.push_back(m->name);
        // A remembered metric is used only while it is still among the chartable ones; otherwise
        // the first metric takes its place.
        const auto stored = in.chart_metrics.find(topic);
        std::string chosen = stored != in.chart_metrics.end() && std::ranges::find(names, stored->second) != names.end()
                                 ? stored->second
                                 : names.front();
        // The caption is formatted before the chips run, so a click changes the chart in this
        // frame and the caption in the next.
        tessel_ui::widgets::section_header(ui, "Chart", fmt::format("last 2 min \u00b7 {} as published", chosen), false);
        metric_chips(ui, names, chosen);
        in.chart_metrics.insert_or_assign(topic, chosen);
        // `names` and `chartable` run in parallel, so an index in one fits the other. The search
        // always succeeds, because `chosen` was taken from `names`.
        const auto* metric = chartable[std::size_t(std::ranges::find(names, chosen) - names.begin())];
        ui.add_space(4);
        // The header and chips are already drawn and the choice stored, so another metric can
        // still be picked when this one has no history.
        if (metric->history.empty()) {
            views::icon_note(ui, hourglass_glyph,
                      TextJob::simple(fmt::format("Nothing published for {} in the last 2 min.", chosen), FontId::proportional(12),
                                      c.text_secondary),
                      false);
            return;
        }
        const auto history = points(metric->history);
        topic_chart(ui, topic, chart_series(topic, chosen, history, in.now_ms, in.maps, c));
        return;
    }
    if (!plain_chart_topic(topic) || in.topic.samples.empty()) return;
    std::string label = in.topic.last ? plain_series_label(in.topic.last->payload) : std::string("value");
    tessel_ui::widgets::section_header(ui, "Chart", fmt::format("last 2 min \u00b7 {}", label), false);
    const auto history = points(in.topic.samples);
    topic_chart(ui, topic, chart_series(topic, std::move(label), history, in.now_ms, in.maps, c));
}

}  // namespace mqtt_ui::topics
