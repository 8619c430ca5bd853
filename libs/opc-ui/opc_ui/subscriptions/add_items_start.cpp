/*
 * Builds the add-items form from two sources: the snapshot's row gives the names, namespaces and
 * monitored nodes, and the live entry's record gives the sampling interval.
 */
#include <opc_ui/subscriptions/add_items_start.hpp>

#include <opc_ui/subscriptions/lookup.hpp>

#include <opc_core/codec/text/number.hpp>

namespace opc_ui::subscriptions {

std::optional<AddItemsForm> add_items_form(const live::Snapshot& snapshot, const live::LiveLink& live,
                                           std::string_view id, opc_engine::SubId sub,
                                           std::optional<std::string_view> node) {
    const live::ConnSnapshot* row = snapshot.connection(id);
    if (!row) return std::nullopt;
    const auto listed = listed_subscription(*row, sub);
    if (!listed) return std::nullopt;
    AddItemsForm form;
    form.conn_id = row->id;
    form.subscription_name = listed->name;
    // A row without namespaces leaves the form's list empty; the dialog can still be opened.
    if (row->namespaces) form.namespaces = *row->namespaces;
    if (node) form.nodes = std::string(*node) + "\n";
    for (const auto& item : listed->items) form.existing.insert(item.node);
    const live::LiveEntry* entry = live.entry(id);
    const live::CreatedSubscription* record = entry ? created_subscription(*entry, sub) : nullptr;
    // The snapshot row alone is enough for a form: a missing entry or record just means "-1" here.
    form.sampling = record ? opc_core::codec::text::format_double_plain(record->sampling_ms) : "-1";
    form.sub = sub;
    return form;
}

}  // namespace opc_ui::subscriptions
