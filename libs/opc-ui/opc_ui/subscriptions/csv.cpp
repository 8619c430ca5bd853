/*
 * Writes the chosen items of one subscription as CSV text, a header and then one line per item.
 * subscription_csv picks the items and line_of joins their seven cells, with node_cell and
 * value_cell choosing the form of the node and the value.
 */
#include <opc_ui/subscriptions/csv.hpp>

#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/csv/export.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/status.hpp>
#include <opc_core/nodeid/text.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::subscriptions {
namespace {

namespace text = opc_core::nodeid::text;

// Falls back to the plain NodeId text when the wanted notation cannot be given: Path needs a known
// path, Uri needs the connection's namespaces and a successful conversion.
std::string node_cell(const live::ConnSnapshot& conn, const items::ItemRow& item, proto::Notation notation) {
    if (notation == proto::Notation::Path && !item.path.empty()) return address_space::browse_path_text(item.path);
    if (notation == proto::Notation::Uri && conn.namespaces) {
        if (auto uri_form = text::to_namespace_uri_form(*conn.namespaces, item.node))
            return text::expanded_node_id_text(*uri_form);
    }
    return text::node_id_text(item.node);
}

// Returns a finished cell, so line_of must not pass it through text_cell again. Null gives an
// empty cell, numbers skip the display formatting and its decimals, and whatever is neither bool,
// number nor string gets the display text.
std::string value_cell(const items::ItemRow& item) {
    const opc_core::Variant* scalar = item.value.scalar();
    if (item.value.is_null()) return {};
    if (scalar) {
        if (const bool* b = std::get_if<bool>(scalar)) return *b ? "true" : "false";
        if (auto number = csv::number_text(*scalar)) return csv::plain_cell(*number);
        if (const auto* s = std::get_if<opc_core::NullableString>(scalar)) return csv::text_cell(s->value_or(""));
    }
    return csv::text_cell(views::value_text(item.value, std::nullopt, item.decimals).text);
}

std::string line_of(const live::ConnSnapshot& conn, const items::ItemRow& item, proto::Notation notation) {
    return fmt::format("{},{},{},{},{},{},{}\n", csv::text_cell(item.name), csv::text_cell(node_cell(conn, item, notation)),
                       value_cell(item), csv::text_cell(item.units),
                       csv::plain_cell(opc_core::codec::text::status_code_text(item.status).view()),
                       utc_millis_text(item.source_time_ms), utc_millis_text(item.server_time_ms));
}

}  // namespace

SubscriptionCsv subscription_csv(const live::ConnSnapshot& conn, const items::SubscriptionRow& sub,
                                 std::span<const opc_engine::ItemHandle> items, proto::Notation notation) {
    SubscriptionCsv out{std::string(subscription_header), 0};
    for (const auto& item : sub.items) {
        // An empty `items` switches the filter off. Lines follow the order of sub.items, not of
        // the handles, and a handle without an item here adds nothing.
        if (!items.empty() && std::find(items.begin(), items.end(), item->handle) == items.end()) continue;
        out.text += line_of(conn, *item, notation);
        // Counts item lines without the header, so an empty subscription gives the header and 0
        // rows.
        ++out.rows;
    }
    return out;
}

std::string utc_millis_text(std::int64_t ms) {
    // 0 stands for no timestamp here, so it gives an empty cell instead of 1970-01-01.
    if (ms == 0) return {};
    return opc_core::codec::text::format_unix_ms(ms).value_or(std::string());
}

}  // namespace opc_ui::subscriptions
