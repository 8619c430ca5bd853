/*
 * Draws the Write section of a variable's inspector anew on each frame and turns validated text
 * into a pending write. write_editor looks up the node's write facts, queues a read when there are
 * none, and lets decide_write choose between a waiting line, the editable box and a notice, with
 * the node's recent writes below. Facts, read queue, typed texts, history and the one dialog slot
 * live in OperationState, so they outlast a frame. submit_write fills that slot, and the phase it
 * sets decides whether the write waits for the user or is ready to send.
 */
#include <opc_ui/value_entry/write_editor.hpp>

#include <opc_ui/value_entry/entry.hpp>
#include <opc_ui/views/callout.hpp>
#include <opc_ui/views/frames.hpp>
#include <opc_ui/views/texts.hpp>

#include <hvx_core/overloaded.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/nodeid/browse_path.hpp>
#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <span>

namespace opc_ui::value_entry {

namespace {

constexpr float reading_size = 11;
constexpr float editor_field_height = 28;
constexpr float button_room = 70;
constexpr float editor_least_field_width = 60;
constexpr float button_gap = 8;
constexpr views::Insets disabled_insets{12, 12, 0, 10};

void reading_line(tessel_ui::Ui& ui) {
    tessel_ui::widgets::section_header(ui, "Write", "WriteValue \u00b7 AttributeId 13", false);
    const auto galley = ui.fonts().layout(tessel_ui::TextJob::simple(
        "Reading AccessLevel and DataType\u2026", tessel_ui::FontId::proportional(reading_size), ui.colours().text_muted));
    // The space is allocated even when the line is scrolled out of view, so the layout keeps its
    // height; only the painting is skipped.
    const tessel_ui::Response r = ui.allocate(galley->size, tessel_ui::Sense::Hover, "write-reading");
    if (r.visible) ui.painter().galley(r.rect.min, *galley, ui.colours().text_muted);
}

}  // namespace

void disabled_write_box(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const views::ValueRecord& record) {
    views::inset(ui, disabled_insets, [&](tessel_ui::Ui& box) {
        box.horizontal([&](tessel_ui::Ui& row) {
            row.set_spacing({button_gap, 0});
            // value_field edits a string through a non-const reference, so it gets a local copy
            // that is made again each frame and never stored.
            std::string shown = views::plain_value_text(record.value);
            // Leaves button_room beside the field but never goes below the least width: with 300
            // available the field gets 230, with 100 it gets 60 rather than 30.
            const float width = std::max(editor_least_field_width, row.available_width() - button_room);
            value_entry::value_field(row, widget_id("write-box-off", conn.id, record.widget_number), shown,
                                     {.invalid = false, .enabled = false}, width, editor_field_height);
            const tessel_ui::Response button = tessel_ui::widgets::button(
                row, {.icon = tessel_ui::icons::send, .label = "Write\u2026", .kind = tessel_ui::widgets::ButtonKind::Default,
                      .enabled = false});
            row.ctx().record("write-button", button);
        });
    });
}

void write_editor(tessel_ui::Ui& ui, operations::OperationState& ops, const live::ConnSnapshot& conn, const views::ValueRecord& record) {
    const operations::NodeKey key{conn.id, record.node};
    const MetaLookup meta = write_meta_lookup(ops, key);
    // Once queued, the key makes write_meta_lookup answer MetaPending, which keeps later frames
    // from queueing it again. The lookup above ran before this push, so the current frame still
    // decides on MetaNotKnown.
    if (std::holds_alternative<MetaNotKnown>(meta)) ops.write_target_requests.push_back(key);

    const WriteDecision decision = decide_write(conn.guard, meta, record.value);
    if (decision.kind == WriteCase::Reading) {
        reading_line(ui);
    } else if (decision.kind == WriteCase::Editable) {
        // std::get throws unless meta holds WriteMeta, so decide_write may answer Editable only
        // for facts that were read completely.
        write_box(ui, ops, conn, record, std::get<WriteMeta>(meta), decision.editable);
    } else if (const auto notice = write_notice(decision, conn.name, conn.login)) {
        tessel_ui::widgets::section_header(ui, "Write", std::nullopt, false);
        notice_callout(ui, notice->icon, notice->segments);
        // Only these two cases show the value in a disabled box; the other cases with a notice
        // show the notice alone.
        if (decision.kind == WriteCase::NotWritable || decision.kind == WriteCase::NotForUser)
            disabled_write_box(ui, conn, record);
    }
    // The history is drawn whatever the decision was. It is kept per connection, so recent_writes
    // picks out this node's records; find avoids creating an entry for a connection without
    // writes.
    const auto it = ops.write_history.find(conn.id);
    if (it != ops.write_history.end()) writes_this_session(ui, recent_writes(it->second, record.node, session_writes_shown));
}

namespace {

constexpr float log_line_size = 12;
constexpr float space_around = 4;

}  // namespace

tessel_ui::TextJob write_log_line(const operations::WriteRecord& record, const tessel_ui::theme::Colours& palette) {
    const auto in = [](tessel_ui::Colour colour) {
        return tessel_ui::TextFormat::simple(tessel_ui::FontId::monospace(log_line_size), colour);
    };
    tessel_ui::TextJob job;
    job.append(views::format_clock(record.time_ms) + "  ", 0, in(palette.text_muted));
    job.append(fmt::format("{} \u2192 {} \u00b7 ", record.current_value_text, record.input), 0, in(palette.text));
    // Without a status there is no server answer to name, so the line ends here, before the status
    // code is read.
    if (!record.status) {
        job.append("not sent", 0, in(palette.bad));
        return job;
    }
    const auto name = opc_core::codec::text::status_code_text(record.status->code);
    // Status code 0 is Good; every other code gets the warning colour, Uncertain ones included.
    job.append(name.view(), 0, in(record.status->code == 0 ? palette.good : palette.warn));
    if (!record.error) job.append(fmt::format(" \u00b7 read back {}", record.read_back_text), 0, in(palette.text));
    return job;
}

void writes_this_session(tessel_ui::Ui& ui, std::span<const operations::WriteRecord* const> records) {
    if (records.empty()) return;
    tessel_ui::widgets::section_header(ui, "Writes this session", std::nullopt, false);
    ui.add_space(space_around);
    for (const operations::WriteRecord* record : records) {
        const auto galley = ui.fonts().layout(write_log_line(*record, ui.colours()));
        const tessel_ui::Response r = ui.allocate(galley->size, tessel_ui::Sense::Hover, "write-log-line");
        if (r.visible) ui.painter().galley(r.rect.min, *galley, ui.colours().text);
    }
    ui.add_space(space_around);
}

bool write_slot_free(const operations::OperationState& ops) {
    if (!ops.write_dialog) return true;
    const operations::WritePhase phase = ops.write_dialog->phase;
    return phase == operations::WritePhase::Editing || phase == operations::WritePhase::Finished;
}

bool submit_write(operations::OperationState& ops, const live::ConnSnapshot& conn, const views::ValueRecord& record,
                  const value_entry::PreparedWrite& prepared, std::string_view typed) {
    // All refusals come before the first change, so a false result leaves the operations' state as
    // it was.
    if (prepared.error || !prepared.value || !write_slot_free(ops)) return false;
    NodeTexts texts = node_texts(record, live::namespaces_of(conn));
    operations::WriteDialogState d;
    d.connection = conn.id;
    d.node = record.node;
    d.history_key = conn.id;
    d.connection_name = conn.name;
    d.login_summary = login_text(conn.login);
    d.read_back = conn.read_back;
    d.guard = conn.guard;
    d.node_display_name = record.display_name;
    d.node_label = node_label(record);
    d.node_id_text = std::move(texts.index_form);
    d.node_id_uri_text = std::move(texts.uri_form);
    d.unit = record.unit;
    // The formatted text is preferred; the plain value text stands in when the record has none.
    d.current_value_text = record.display_text.empty() ? views::plain_value_text(record.value) : record.display_text;
    // Copied into an owned string, because the dialog state outlives the view passed in.
    d.input = std::string(typed);
    d.index_range = prepared.index_range;
    d.value = prepared.value;
    d.prepared = prepared;
    d.extra_text = record.extra_text;
    // The live-plant consent is never given here: only the write dialog's own input gives it, and
    // the operation pass asks the guard again before it sends.
    d.consent = value_entry::Consent::NotAsked;
    // A live plant needs confirmation even when the connection does not ask for it. With no guard
    // and confirm_writes false, confirm_first is false, so the phase starts at Requested and
    // close_when_done is true; a live plant starts at Editing and stays open when done.
    d.confirm_first = conn.guard == live::Guard::LivePlant || conn.confirm_writes;
    d.phase = d.confirm_first ? operations::WritePhase::Editing : operations::WritePhase::Requested;
    // A write that was confirmed in the dialog ends there, with its outcome; one sent at once leaves
    // only its notice and its history line.
    d.close_when_done = !d.confirm_first;
    // The state is built completely before it replaces the old one, so an unconfirmed or finished
    // dialog leaves none of its fields behind.
    ops.write_dialog = std::move(d);
    return true;
}

MetaLookup write_meta_lookup(const operations::OperationState& ops, const operations::NodeKey& key) {
    using Facts = operations::WriteTargetFacts;
    // Facts win over the queue: a node that is in both is reported by its facts. A failed read
    // yields its error text as the string alternative, and any state other than Complete or Failed
    // counts as pending.
    if (const auto found = ops.write_targets.find(key); found != ops.write_targets.end()) {
        return std::visit(hvx_core::overloaded{
                              [](const Facts::Complete& c) -> MetaLookup { return WriteMeta{c.range, c.facts}; },
                              [](const Facts::Failed& f) -> MetaLookup { return f.text; },
                              [](const auto&) -> MetaLookup { return MetaPending{}; },
                          },
                          found->second.state);
    }
    if (std::ranges::find(ops.write_target_requests, key) != ops.write_target_requests.end()) return MetaPending{};
    return MetaNotKnown{};
}

operations::WriteEditorState& editor_state(operations::OperationState& ops, const operations::NodeKey& key, const opc_core::Value& current) {
    // Creates the entry on first use and returns a reference, so what the user types is kept for
    // the next frame.
    operations::WriteEditorState& state = ops.write_editors[key];
    // The flag, not an empty text, marks the first use. A field the user has cleared therefore
    // stays empty, and a value that changes on the server does not overwrite what is being typed.
    if (!state.initialized) {
        state.value_text = value_entry::editor_text(current);
        state.initialized = true;
    }
    return state;
}

// Walks the history backwards and stops at n matches: for writes A1, B1, A2, A3 and n = 2, node A
// gives A3, A2. The pointers refer into the caller's history and are valid only until that storage
// changes.
std::vector<const operations::WriteRecord*> recent_writes(std::span<const operations::WriteRecord> history, const opc_core::NodeId& node,
                                                   std::size_t n) {
    std::vector<const operations::WriteRecord*> out;
    for (auto it = history.rbegin(); it != history.rend() && out.size() < n; ++it)
        if (it->node == node) out.push_back(&*it);
    return out;
}

NodeTexts node_texts(const views::ValueRecord& record, std::span<const std::string> namespaces) {
    NodeTexts texts;
    texts.index_form = opc_core::nodeid::text::node_id_text(record.node);
    // index_form has to be set first, since it is the fallback when no URI form can be made.
    texts.uri_form = opc_core::nodeid::text::namespace_uri_text(namespaces, record.node).value_or(texts.index_form);
    opc_core::nodeid::text::write_browse_path(record.browse_path, texts.browse_path);
    return texts;
}

// For example "write-box-off", connection "c1" and number 7 give "write-box-off/c1/7". The
// connection part keeps the same node shown for two connections from sharing a widget id.
std::string widget_id(std::string_view text, std::string_view connection, std::uint64_t number) {
    return fmt::format("{}/{}/{}", text, connection, number);
}

std::string widget_id(std::string_view text, std::string_view connection, const opc_core::NodeId& node) {
    return fmt::format("{}/{}/{}", text, connection, opc_core::nodeid::text::node_id_text(node));
}

}  // namespace opc_ui::value_entry
