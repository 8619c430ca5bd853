/*
 * Lays out the detail of one edge node or device from the models built by node_facts and the
 * sequence table. Each model function returns finished texts, and the helpers here add fonts,
 * colours and column widths. node_detail fixes the order of the parts, and clicks come back
 * through the DetailRequests the caller owns. Nothing is kept between frames apart from the
 * constant column lists.
 */
#include <mqtt_ui/sparkplug/node_detail.hpp>

#include <mqtt_ui/views/compact_table.hpp>
#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/sparkplug/sequence_table.hpp>
#include <mqtt_ui/sparkplug/pieces.hpp>
#include <mqtt_ui/sparkplug/texts.hpp>

#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace mqtt_ui::sparkplug {
namespace {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;

constexpr std::string_view skull_glyph = "\uE221";

// The colour follows the value's class, so callers that need another colour, such as the stale
// one, build their own job.
TextJob value_job(const views::ValueText& v, const tessel_ui::theme::Colours& c) { return TextJob::simple(v.text, mono(), views::value_colour(c, v.cls)); }

// `text` is expected to start with a space, as dead_notice's does, since it is appended straight
// after the bold word.
void dead_note(Ui& ui, const std::string& text) {
    const auto& c = ui.colours();
    TextJob job = TextJob::simple("DDEATH", FontId{12, tessel_ui::FontFamily::InterSemibold}, c.text);
    add(job, text, FontId::proportional(12), c.text_secondary);
    views::icon_note(ui, skull_glyph, std::move(job), true);
}

void facts(Ui& ui, const DetailInputs& in) {
    const auto& c = ui.colours();
    for (const FactRow& row : fact_rows(in.sender, in.birth_packet, in.session, in.data_topic)) {
        // For a sender, not online means dead, so the second argument is the opposite of the
        // first. The host pane passes false there instead. `value` is not drawn for this row.
        TextJob job = row.online ? state_text(*row.online, !*row.online, c) : TextJob::simple(row.value, mono(), c.text);
        if (!row.tail.empty()) add(job, row.tail, mono(), c.text_muted);
        views::field_row(ui, row.caption, std::move(job), views::field_caption_width);
    }
}

void metrics_table(Ui& ui, const Sender& sender) {
    const auto& c = ui.colours();
    static const std::vector<views::TableColumn> columns{
        {"metric", 0, false}, {"alias", 44, true}, {"datatype", 70, false}, {"birth", 80, true}, {"latest", 96, true}};
    // Staleness belongs to the sender, not to single metrics: when the node or the device is dead,
    // the whole latest column changes colour.
    const bool stale = sender_stale(sender);
    std::vector<views::TableRow> rows;
    for (const MetricTableRow& m : metric_table_rows(sender_metrics(sender))) {
        // The warning colour replaces the colour of the value's class. The birth column keeps its
        // class colours, as a birth value does not go stale.
        TextJob latest = stale ? TextJob::simple(m.latest.text, mono(), c.warn) : value_job(m.latest, c);
        rows.push_back({TextJob::simple(m.metric, mono(), c.text), TextJob::simple(m.alias, mono(), c.text),
                        TextJob::simple(m.datatype, FontId::proportional(11), c.text_muted), value_job(m.birth, c), std::move(latest)});
    }
    widgets::section_header(ui, "Metrics", "BIRTH \u2192 latest DATA", false);
    views::compact_table(ui, columns, rows, nullptr, false);
}

// Gives three cells per row, in the order name, type, value. Both column lists in template_view
// must keep that order and count.
std::vector<views::TableRow> template_rows(std::span<const TemplateRow> rows, const tessel_ui::theme::Colours& c) {
    std::vector<views::TableRow> out;
    for (const TemplateRow& r : rows)
        out.push_back({TextJob::simple(r.name, mono(), c.text), TextJob::simple(r.type, FontId::proportional(12), c.text_muted), value_job(r.value, c)});
    return out;
}

void template_view(Ui& ui, const TemplateSection& t) {
    const auto& c = ui.colours();
    widgets::section_header(ui, t.title, t.kind, false);
    if (t.version) views::field_row(ui, "Version", TextJob::simple(*t.version, mono(), c.text), views::field_caption_width);
    if (t.definition) views::field_row(ui, "Definition", TextJob::simple(*t.definition, mono(), c.text), views::field_caption_width);
    // A template without parameters gets no parameter table, while the member table below is drawn
    // even when it has no rows.
    if (!t.parameters.empty()) {
        static const std::vector<views::TableColumn> columns{{"parameter", 0, false}, {"type", 80, false}, {"value", 110, true}};
        views::compact_table(ui, columns, template_rows(t.parameters, c), nullptr, false);
    }
    static const std::vector<views::TableColumn> columns{{"member", 0, false}, {"type", 80, false}, {"value", 140, true}};
    views::compact_table(ui, columns, template_rows(t.members, c), nullptr, false);
}

void dataset_view(Ui& ui, const DataSetSection& d) {
    const auto& c = ui.colours();
    widgets::section_header(ui, d.title, d.summary, false);
    // Without headers there are no columns to lay out, so just the section header and any notes
    // appear.
    if (!d.headers.empty()) {
        // Not static like the other column lists: the headers come from the DataSet and differ
        // from one to the next.
        std::vector<views::TableColumn> columns;
        for (const std::string& h : d.headers) columns.push_back({h, 0, false});
        std::vector<views::TableRow> rows;
        for (const auto& cells : d.rows) {
            // dataset_section already gave each row one cell per header, padding short rows, so no
            // check is needed here.
            views::TableRow row;
            for (const views::ValueText& v : cells) row.push_back(value_job(v, c));
            rows.push_back(std::move(row));
        }
        views::compact_table(ui, columns, rows, nullptr, false);
    }
    // The notes stand outside the table's condition: a DataSet with no columns but more than 50
    // rows still says how many were left out.
    for (const auto& note : {d.more_columns, d.more})
        if (note) views::paragraph(ui, TextJob::simple(*note, FontId::proportional(12), c.text_muted));
}

}  // namespace

void node_detail(Ui& ui, const DetailInputs& in, DetailRequests& requests) {
    const mqtt_engine::EdgeNodeState& node = in.sender.node;
    topic_line(ui, in.data_topic);
    // The pill names the edge node even when a device is selected, because Sparkplug addresses a
    // rebirth request to the node, which then births its devices again.
    if (!in.read_only) caption_row(ui, [&](Ui& row) { rebirth_pill(row, node.edge_node_id, requests.rebirth); });
    if (const auto notice = dead_notice(in.sender, in.now_ms)) dead_note(ui, *notice);
    facts(ui, in);
    metrics_table(ui, in.sender);
    // Sections are built from the latest values, so a metric whose template or dataset is known
    // from its birth sample alone gets none.
    for (const ValueSection& section : value_sections(sender_metrics(in.sender))) {
        if (const auto* t = std::get_if<TemplateSection>(&section)) template_view(ui, *t);
        else dataset_view(ui, std::get<DataSetSection>(section));
    }
    const NodeNotes notes{node, in.sender.device, in.birth_packet, in.data_topic, in.findings, in.session, in.now_ms};
    // Assigned only when a packet was picked, so a frame without a click leaves the caller's
    // request as it was.
    if (const auto packet = notes_and_sequence(ui, notes)) requests.open_packet = *packet;
}

void detail_body(Ui& ui, const DetailInputs& in, DetailRequests& requests) {
    // The spacing has to be set before node_detail runs, as its rows are laid out in this same Ui.
    ui.set_spacing({0, 0});
    ui.add_space(4);
    node_detail(ui, in, requests);
    ui.add_space(16);
}

}  // namespace mqtt_ui::sparkplug
