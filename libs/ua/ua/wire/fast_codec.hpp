// The shapes that every Read carries by the hundred, read and written in place: a NodeId in its
// numeric or string form and a DataValue of a fixed-size scalar (both ways), a string, and the
// fields of a ReadValueId in one append. Each either gives exactly what the general codec of
// opc-core gives (the same value or bytes, the same position) or declines and leaves the decoder
// or writer untouched, so the caller takes the general way, which also reports every fault.
#pragma once

#include <opc_core/codec/decoder.hpp>
#include <opc_core/codec/writer.hpp>
#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

namespace ua::wire::fast {

// A NodeId in the two-byte, four-byte, numeric or string form (valid UTF-8, not null).
bool read_node_id(opc_core::codec::Decoder& decoder, opc_core::NodeId& into);
// A null string, or a valid UTF-8 one; `into` keeps its storage where it can.
bool read_string(opc_core::codec::Decoder& decoder, opc_core::NullableString& into);
// A NodeId in its numeric or string form, in the shortest form the general writer picks.
bool write_node_id(opc_core::codec::writer::Writer& writer, const opc_core::NodeId& node_id);
// The four fields of a ReadValueId (OPC 10000-4 §7.29) whose NodeId is numeric or a string.
bool write_read_value_id(opc_core::codec::writer::Writer& writer, const opc_core::NodeId& node_id,
                         std::uint32_t attribute_id, const opc_core::NullableString& index_range,
                         const opc_core::QualifiedName& data_encoding);
// A DataValue whose value is absent, null or a scalar Boolean to Double; every field of `into`
// is set, absent ones reset.
bool read_data_value(opc_core::codec::Decoder& decoder, opc_core::DataValue& into);
// A DataValue whose value is absent or a scalar Boolean to Double.
bool write_data_value(opc_core::codec::writer::Writer& writer, const opc_core::DataValue& value);

}  // namespace ua::wire::fast
