/*
 * Turns one attribute read from a node into the row shown for it: a name, a type text, styled
 * pieces of text and perhaps a link to a node. attribute_row settles bad statuses and the NodeId
 * attribute itself, then hands the rest to typed_row, which formats by attribute id; what that
 * declines goes to any_value. typed_row also copies some facts into the NodeSummary it is given,
 * so those facts are there only after the rows have been built.
 */
#include <opc_ui/nodes/node_summary.hpp>

#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/number.hpp>
#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/status_codes.hpp>
#include <opc_core/codec/text/value.hpp>

#include <fmt/format.h>

namespace opc_ui::nodes {

namespace {

TextPart muted(std::string text) { return {std::move(text), TextStyle::Muted}; }
TextPart null_part() { return muted("null"); }

std::vector<TextPart> bad_parts(std::uint32_t status) {
    // This status says that the node does not have the attribute, so it is shown as a muted null
    // and not in the style of a failure.
    if (status == opc_core::status_codes::Bad_AttributeIdInvalid) return {null_part(), muted(" Bad_AttributeIdInvalid")};
    return {{opc_core::codec::text::status_code_text(status).str(), TextStyle::Bad}};
}

// The fallback of every row: a scalar's text under its type's name, anything else "null".
void any_value(AttrRow& row, const opc_core::DataValue& value) {
    const opc_core::Variant* scalar = value.value ? value.value->scalar() : nullptr;
    if (!scalar) {
        row.parts = {null_part()};
        return;
    }
    row.parts = {{views::variant_text(*scalar), TextStyle::Plain}};
    row.type_text = opc_core::codec::text::variant_type_name(*scalar);
}

// Missing and empty text both show as null, and a locale is still added after it: no text with
// locale "en" reads "null en".
std::vector<TextPart> localized_parts(const opc_core::LocalizedText& text) {
    std::vector<TextPart> parts;
    if (text.text && !text.text->empty())
        parts.push_back({"\"" + *text.text + "\"", TextStyle::Text});
    else
        parts.push_back(null_part());
    if (text.locale && !text.locale->empty()) parts.push_back(muted(" " + *text.locale));
    return parts;
}

// The values 3 and 4 give "[3, 4]". An array without values gives "[]", and an element that is not
// a UInt32 shows as "?" so that the others keep their places.
std::vector<TextPart> dimensions_parts(const opc_core::VariantArray& array) {
    std::string text = "[";
    if (array.values)
        for (std::size_t i = 0; i < array.values->size(); ++i) {
            if (i > 0) text += ", ";
            const auto* n = std::get_if<std::uint32_t>(&(*array.values)[i]);
            text += n ? std::to_string(*n) : "?";
        }
    return {{text + "]", TextStyle::Number}};
}

// The typed rows of the table; false when the attribute's condition fails and the fallback applies.
bool typed_row(AttrRow& row, const AttrValue& a, const RowContext& context, NodeSummary& summary) {
    const opc_core::DataValue* v = &a.value;
    switch (a.attribute) {
        case 2:
            if (const auto* c = scalar_of<std::int32_t>(v)) {
                // The name comes from the mask and the raw number follows it: 8 shows as
                // "ObjectType 8".
                row.parts = {{std::string(node_class_name(*c)), TextStyle::Literal}, muted(fmt::format(" {}", *c))};
                return true;
            }
            return false;
        case 3:
            if (const auto* q = scalar_of<opc_core::QualifiedName>(v)) {
                // Namespace 2 and name "Speed" give "2:Speed"; a missing name leaves "2:".
                row.parts = {{fmt::format("{}:{}", q->namespace_index, q->name.value_or("")), TextStyle::Plain}};
                return true;
            }
            return false;
        case 4:
        case 5:
        case 10:
            if (const auto* t = scalar_of<opc_core::LocalizedText>(v)) {
                row.parts = localized_parts(*t);
                return true;
            }
            // Attribute 4 without a LocalizedText goes to the fallback, which drops the declared
            // type. 5 and 10 show null and keep it.
            if (a.attribute == 4) return false;
            row.parts = {null_part()};
            return true;
        case 8:
        case 9:
        case 11:
        case 20:
        case 21:
        case 22:
            if (const auto* b = scalar_of<bool>(v)) {
                row.parts = {{*b ? "true" : "false", TextStyle::Literal}};
                // Six attributes share this formatting, but only 20 feeds the summary.
                if (a.attribute == 20) summary.historizing = *b;
                return true;
            }
            return false;
        case 12:
            if (const auto* n = scalar_of<std::uint8_t>(v)) {
                row.parts = {{std::to_string(*n), TextStyle::Number},
                             muted(fmt::format(" {}", views::bit_names(*n, views::event_notifier_flags)))};
                return true;
            }
            return false;
        case 17:
        case 18:
            if (const auto* n = scalar_of<std::uint8_t>(v)) {
                row.parts = {{std::to_string(*n), TextStyle::Number},
                             muted(fmt::format(" {}", views::access_level_names(*n)))};
                // Set by either of the two levels, so it tells that at least one was read, not
                // that both were.
                summary.access_known = true;
                (a.attribute == 17 ? summary.access_level : summary.user_access_level) = *n;
                return true;
            }
            return false;
        case 13:
            // Returns true whatever the value holds, so the type text taken from the context stays
            // and any_value is not used for attribute 13.
            row.parts = value_parts(a, context, summary);
            return true;
        case 14:
            if (const auto* id = scalar_of<opc_core::NodeId>(v)) {
                // The link carries the NodeId itself; the part holds only the type's name, with a
                // blank to set it off.
                row.parts = {muted(" " + context.data_type_bare)};
                row.link = *id;
                return true;
            }
            return false;
        case 15:
            if (const auto* rank = scalar_of<std::int32_t>(v)) {
                row.parts = {{std::to_string(*rank), TextStyle::Number},
                             muted(fmt::format(" {}", value_rank_name(*rank)))};
                return true;
            }
            return false;
        case 16:
            // A value that is missing or not an array counts as handled, so null appears beside
            // the declared "UInt32[]".
            if (const opc_core::VariantArray* array = v->value ? v->value->array() : nullptr)
                row.parts = dimensions_parts(*array);
            else
                row.parts = {null_part()};
            return true;
        case 19:
            if (const auto* ms = scalar_of<double>(v)) {
                row.parts = {{opc_core::codec::text::format_double(*ms), TextStyle::Number}, muted(" ms")};
                summary.min_sampling = *ms;
                return true;
            }
            return false;
        default: return false;
    }
}

}  // namespace

// The order of the steps decides what a row keeps. The declared type is set first so that a bad
// status still shows it, and the bad status returns before typed_row, so a failed read never
// reaches the summary.
AttrRow attribute_row(const AttrValue& a, const RowContext& context, NodeSummary& summary) {
    AttrRow row;
    row.name = std::string(attribute_name(a.attribute));
    row.attribute = a.attribute;
    // A DataValue without a status counts as Good, which is 0.
    const std::uint32_t status = a.value.status.value_or(0);
    row.type_text = std::string(declared_type_text(a.attribute));
    if (is_bad(status)) {
        row.parts = bad_parts(status);
        return row;
    }
    // The NodeId row has a link and no parts. It uses the node of the context, not the value read,
    // so context.node must not be null here.
    if (a.attribute == 1) {
        row.link = *context.node;
        return row;
    }
    if (a.attribute == 13) row.type_text = context.data_type;
    if (!typed_row(row, a, context, summary)) {
        // any_value sets a type only for a scalar, so without this an array or a missing value
        // would show null under the declared type.
        row.type_text.clear();
        any_value(row, a.value);
    }
    return row;
}

}  // namespace opc_ui::nodes
