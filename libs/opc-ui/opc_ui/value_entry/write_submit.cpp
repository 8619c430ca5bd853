#include <opc_ui/value_entry/write_submit.hpp>

#include <opc_ui/address_space/namespaces.hpp>
#include <opc_ui/value_entry/texts.hpp>
#include <opc_ui/value_entry/write_case.hpp>
#include <opc_ui/value_entry/write_lookups.hpp>

#include <span>

namespace opc_ui::value_entry {

bool write_slot_free(const operations::OperationState& ops) {
    if (!ops.write_dialog) return true;
    const operations::WritePhase phase = ops.write_dialog->phase;
    return phase == operations::WritePhase::Editing || phase == operations::WritePhase::Finished;
}

bool submit_write(operations::OperationState& ops, const live::ConnSnapshot& conn, const views::items::ValueRecord& record,
                  const value_entry::PreparedWrite& prepared, std::string_view typed) {
    if (prepared.error || !prepared.value || !write_slot_free(ops)) return false;
    NodeTexts texts = node_texts(record, address_space::namespaces_of(conn));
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
    d.current_value_text = record.display_text.empty() ? value_entry::plain_value_text(record.value) : record.display_text;
    d.input = std::string(typed);
    d.index_range = prepared.index_range;
    d.value = prepared.value;
    d.prepared = prepared;
    d.extra_text = record.extra_text;
    // The live-plant consent is never given here: only the write dialog's own input gives it, and
    // the operation pass asks the guard again before it sends.
    d.consent = value_entry::Consent::NotAsked;
    d.confirm_first = conn.guard == live::Guard::LivePlant || conn.confirm_writes;
    d.phase = d.confirm_first ? operations::WritePhase::Editing : operations::WritePhase::Requested;
    // A write that was confirmed in the dialog ends there, with its outcome; one sent at once leaves
    // only its notice and its history line.
    d.close_when_done = !d.confirm_first;
    ops.write_dialog = std::move(d);
    return true;
}

}  // namespace opc_ui::value_entry
