/*
 * Turns the bytes of one OPC UA message into a MessageSummary and holds the helpers that read
 * named fields out of a decoded body. message_summary decodes the bytes, takes the request handle
 * and service result from the header, walks the body for statuses, and then hands the finished
 * StatusScan to service_text for the wording. The same scan decides the problem mark and, for a
 * response, the status to fall back on. Field lookups go through find_field, so a missing field
 * ends as an empty result and not as an error.
 */
#include <opc_ui/trace/message_summary.hpp>

#include <opc_core/codec/chunk.hpp>
#include <opc_core/codec/text/decoded.hpp>
#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/value.hpp>
#include <opc_core/nodeid/text.hpp>

#include <fmt/format.h>

namespace opc_ui::trace {
namespace {

using opc_core::Structure;
using opc_core::codec::reassemble::MessageType;

// The service's own header: the request handle and, of a response, the service result.
std::optional<std::uint32_t> read_header(const Structure& body, bool is_request, MessageSummary& out) {
    const auto* header = field_as<Structure>(body, is_request ? "RequestHeader" : "ResponseHeader");
    if (header == nullptr) return std::nullopt;
    // Filled in for both directions. A request's header has no ServiceResult, so a request ends at
    // the none below.
    out.request_handle = uint32_field(*header, "RequestHandle");
    if (const auto* result = field_as<opc_core::StatusCode>(*header, "ServiceResult")) return result->code;
    return std::nullopt;
}

bool carries_service(MessageType type) {
    return type == MessageType::Message || type == MessageType::Open || type == MessageType::Close;
}

}  // namespace

MessageSummary message_summary(std::span<const std::uint8_t> bytes, bool is_request) {
    MessageSummary out;
    const auto chunk = opc_core::codec::reassemble::decode_chunk(bytes, opc_core::codec::Limits{}, false);
    if (chunk.error) {
        std::string error = opc_core::codec::reassemble::decode_error_text(*chunk.error);
        // The text takes its copy of the sentence first, because the next line moves it away.
        out.text = "does not decode: " + error;
        out.decode_error = std::move(error);
        out.problem = true;
        return out;
    }
    // HEL, ACK, ERR and RHE carry connection settings, not a service body.
    if (!carries_service(chunk.message_type) || !chunk.service || !chunk.body) {
        out.text = chunk.message_type == MessageType::Open ? "asymmetric, body not decoded" : "no body";
        return out;
    }
    const Structure& body = *chunk.body;
    const auto service_result = read_header(body, is_request, out);
    StatusScan scan;
    for (const auto& field : body.fields) scan_statuses(field.value, scan);
    // Overflow counts even on a Good code: 0x00000480 leaves worst empty and overflows at 1, so
    // problem is true while a response's status stays 0.
    out.problem = scan.worst.has_value() || scan.overflows != 0;
    if (!is_request) {
        // The service result outranks the scan: with an Uncertain ServiceResult and a Bad
        // operation result, status is the Uncertain code. When the service itself answered Good,
        // status is the worst one found in the body.
        if (service_result && !is_good(*service_result)) out.status = *service_result;
        else out.status = scan.worst.value_or(0);
    }
    // Comes after the scan because the text may quote its overflow count. The Publish texts also
    // write into out.
    out.text = service_text(*chunk.service, body, scan, out);
    return out;
}

using opc_core::Variant;

// The pointer leads into the structure and holds only while that structure lives unchanged. With
// duplicate names the first wins, even if a later one is of the kind field_as asks for.
const Variant* find_field(const opc_core::Structure& structure, std::string_view name) {
    for (const auto& field : structure.fields)
        if (field.name == name) return &field.value;
    return nullptr;
}

// No conversion between integer kinds: a field that holds an Int32 gives none here.
std::optional<std::uint32_t> uint32_field(const opc_core::Structure& structure, std::string_view name) {
    if (const auto* value = field_as<std::uint32_t>(structure, name)) return *value;
    return std::nullopt;
}

std::optional<std::span<const Variant>> array_items(const opc_core::Structure& structure, std::string_view name) {
    const auto* list = field_as<opc_core::VariantList>(structure, name);
    // A missing field and a null array both give none, while an empty array gives an empty span.
    // array_count makes 0 of all three.
    if (list == nullptr || !list->has_value()) return std::nullopt;
    return std::span<const Variant>(**list);
}

std::size_t array_count(const opc_core::Structure& structure, std::string_view name) {
    const auto items = array_items(structure, name);
    return items ? items->size() : 0;
}

std::optional<std::string> first_node_id_text(std::span<const Variant> items) {
    if (items.empty()) return std::nullopt;
    const auto* first = std::get_if<opc_core::Structure>(&items.front());
    if (first == nullptr) return std::nullopt;
    const auto* node_id = field_as<opc_core::NodeId>(*first, "NodeId");
    if (node_id == nullptr) return std::nullopt;
    std::string text;
    opc_core::nodeid::text::write_node_id(text, *node_id);
    return text;
}

std::string optional_number_text(std::optional<std::uint32_t> number) {
    return number ? fmt::format("{}", *number) : std::string("?");
}

std::vector<std::string> revised_queue_sizes(std::span<const Variant> items) {
    std::vector<std::string> texts;
    for (const Variant& item : items) {
        const auto* structure = std::get_if<opc_core::Structure>(&item);
        if (structure == nullptr) continue;
        if (const auto size = uint32_field(*structure, "RevisedQueueSize")) texts.push_back(fmt::format("queue {}", *size));
    }
    return texts;
}

std::string data_value_text(const Variant& value) {
    const auto* boxed = std::get_if<opc_core::Box<opc_core::DataValue>>(&value);
    if (boxed == nullptr) return "?";
    const opc_core::DataValue& data_value = **boxed;
    // A status that is not Good hides any value sent with it. A Good code with Overflow set still
    // shows the value.
    if (data_value.status && !is_good(*data_value.status)) return opc_core::codec::text::status_code_text(*data_value.status).str();
    if (!data_value.value || data_value.value->is_null()) return "null";
    if (const auto* scalar = data_value.value->scalar()) return opc_core::codec::text::variant_text(*scalar);
    const auto* array = data_value.value->array();
    // A null array reads like an empty one, with 0 in the brackets.
    return fmt::format("{}[{}]", opc_core::codec::text::builtin_type_name(array->element_type),
                       array->values ? array->values->size() : 0);
}

namespace {

void note_status(std::uint32_t code, StatusScan& scan) {
    // 0x400 marks the low bits as DataValue information, and only then does 0x80 mean Overflow, so
    // both must be set. This is tested before the return for Good codes, which can carry Overflow
    // too.
    if ((code & 0x480u) == 0x480u) ++scan.overflows;
    if (is_good(code)) return;
    // The codes 0x40000000, 0x80010000 and 0x80020000 in turn leave 0x80010000.
    if (!scan.worst || (is_bad(code) && !is_bad(*scan.worst))) scan.worst = code;
}

}  // namespace

void scan_statuses(const Variant& value, StatusScan& scan) {
    if (const auto* code = std::get_if<opc_core::StatusCode>(&value)) {
        note_status(code->code, scan);
    } else if (const auto* structure = std::get_if<opc_core::Structure>(&value)) {
        for (const auto& field : structure->fields) scan_statuses(field.value, scan);
    } else if (const auto* list = std::get_if<opc_core::VariantList>(&value)) {
        if (list->has_value())
            for (const Variant& element : **list) scan_statuses(element, scan);
    } else if (const auto* object = std::get_if<opc_core::Box<opc_core::ExtensionObject>>(&value)) {
        // A body held in any other form than a Structure is passed over.
        if (const auto* body = std::get_if<opc_core::Structure>(&(*object)->body))
            for (const auto& field : body->fields) scan_statuses(field.value, scan);
    } else if (const auto* data_value = std::get_if<opc_core::Box<opc_core::DataValue>>(&value)) {
        if ((*data_value)->status) note_status(*(*data_value)->status, scan);
    }
}

}  // namespace opc_ui::trace
