// The event fields the engine asks for and the filter an event subscription's item carries:
// one select clause per field (the stack's select_field forms), the where clause accepting the
// listed event types with their subtypes (the stack's OfType/Or chain).
#pragma once

#include <opc_engine/engine/requests.hpp>

#include <ua/wire/services.hpp>

#include <span>
#include <vector>

namespace opc_engine::engine::alarms {

ua::wire::SimpleAttributeOperand select_clause(EventField field);
// Appends the where-clause elements for `types` (nothing for none).
void of_type_filter(std::vector<ua::wire::ContentFilterElement>& elements, std::span<const opc_core::NodeId> types);
ua::wire::EventFilter event_filter(const EventFilter& filter);

// The fields whose clause the server did not refuse; those beyond its results count as accepted.
std::vector<EventField> accepted_fields(const std::vector<EventField>& fields, const std::vector<std::uint32_t>& results);

}  // namespace opc_engine::engine::alarms
