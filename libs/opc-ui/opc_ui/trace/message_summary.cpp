#include <opc_ui/trace/message_summary.hpp>

#include <opc_ui/trace/service_texts.hpp>
#include <opc_ui/trace/summary_fields.hpp>

#include <opc_core/codec/chunk.hpp>

namespace opc_ui::trace {
namespace {

using opc_core::Structure;
using opc_core::codec::reassemble::MessageType;

// The service's own header: the request handle and, of a response, the service result.
std::optional<std::uint32_t> read_header(const Structure& body, bool is_request, MessageSummary& out) {
    const auto* header = field_as<Structure>(body, is_request ? "RequestHeader" : "ResponseHeader");
    if (header == nullptr) return std::nullopt;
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
    out.problem = scan.worst.has_value() || scan.overflows != 0;
    if (!is_request) {
        if (service_result && !is_good(*service_result)) out.status = *service_result;
        else out.status = scan.worst.value_or(0);
    }
    out.text = service_text(*chunk.service, body, scan, out);
    return out;
}

}  // namespace opc_ui::trace
