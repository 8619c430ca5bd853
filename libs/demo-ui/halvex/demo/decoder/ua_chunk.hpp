// Header fields of an OPC UA TCP chunk: the message header, then the HEL/ACK fields, the ERR error
// and reason, or the symmetric security and sequence header of every other type.
#pragma once

#include <halvex/demo/decoder/readers.hpp>
#include <halvex/demo/decoder/rows.hpp>

namespace halvex::demo::decode {

// "ua": the chunk's header fields; the body is not explained.
Rows ua_rows(Bytes bytes);

}  // namespace halvex::demo::decode
