// The summary text of a decoded service body, by its service type name: a few words on what the
// message carries. Publish messages also fill in their subscriptions, sequence number and
// keep-alive mark.
#pragma once

#include <opc_ui/trace/message_summary.hpp>
#include <opc_ui/trace/summary_fields.hpp>

#include <opc_core/value.hpp>

#include <string>
#include <string_view>

namespace opc_ui::trace {

// Empty for a service without a text of its own. `scan` is the body's status walk (for the
// overflow count of a PublishResponse).
std::string service_text(std::string_view service, const opc_core::Structure& body, const StatusScan& scan,
                         MessageSummary& out);

// The standard name of AttributeId 1 to 27, "?" for any other.
std::string_view attribute_name(std::optional<std::uint32_t> id);

}  // namespace opc_ui::trace
