// A project tag's current reading on an OPC UA connection, taken from what the connection's
// subscriptions already deliver (the upkeep of "Project tags" monitors every tagged node); reading
// a tag never sends a request. A reading without a value says why in its detail.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <halvex/compare_values.hpp>
#include <halvex/project_records.hpp>
#include <hvx_core/result.hpp>

#include <cstdint>
#include <string>

namespace opc_ui::proto {

// The status as the tag's detail: its name ("Bad_0x80AB0000" for an unlisted code), with the
// reason after ": " for the few a user can act on ("Bad_NotReadable: the node's AccessLevel lacks
// CurrentRead").
std::string status_explanation(std::uint32_t status);

// The item's value as the project compares it: a Boolean as a boolean, the integer types through a
// double as a saturated 64-bit integer, Float and Double as a double, a String as its text (null:
// empty), a ByteString as its bytes, any other scalar as its display text; a null value or an
// array as the text the items view shows, never a made-up scalar.
halvex::TagValue typed_value(const live::ItemRow& item);

// The reading of the first data-subscription item that monitors the tag's node; "Subscribing…"
// while none does or its first value has not come, the connection's state text while it is not
// connected. The error (always empty) means the plug-in has no reading: another protocol's
// address, or a connection the snapshot does not list. `now_ms` dates a reading without a value.
hvx_core::Result<halvex::Reading> read_tag(const live::Snapshot& snapshot, const halvex::project::ProjectTag& tag,
                                          std::int64_t now_ms);

}  // namespace opc_ui::proto
