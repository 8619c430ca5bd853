// The pieces a recording appends as it runs: one pcapng Enhanced Packet Block per captured chunk
// and one values.csv line per value change. The file's header blocks and its reader are in
// pcapng.hpp; the CSV header line and the values reader in the OPC UA engine's recording module.
//
// Enhanced Packet Block (pcapng, IETF draft-ietf-opsawg-pcapng §4.3), little-endian:
//
//     0  block type 6               4  block total length      8  interface id 0
//    12  timestamp, upper 32 bits  16  timestamp, lower 32 bits (microseconds since 1970)
//    20  captured length          24  original length          (both 24 + chunk length)
//    28  the 24-byte chunk header, the chunk, zero padding to 4 bytes, block total length again
//
// The chunk header before every chunk:
//
//     0  version 1                  1  flags (+2: the number at 8 is present, +4: the number at
//     2  zero, 2 bytes                 20 is present)
//     4  first number               8  optional number or 0     12  second number
//    16  request id                20  optional wide number or 0 (only when it fits 32 bits)
#pragma once

#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_core::recording::writer {

// One captured chunk as the traffic capture hands it over. What the flag byte and the numbers
// mean is the capture's; the request id is the number by which it groups the chunks of one MSG
// message.
struct CaptureRecord {
    std::vector<std::uint8_t> chunk;
    std::uint8_t flags = 0;
    std::uint32_t first_number = 0;
    std::optional<std::uint32_t> optional_number;
    std::uint32_t second_number = 0;
    std::uint32_t request_id = 0;
    std::optional<std::uint64_t> optional_wide_number;
};

// One values.csv line.
struct ValuesRow {
    std::int64_t time_ms = 0;  // milliseconds since 1970-01-01 UTC
    std::string node;
    std::string value;
    std::uint32_t status = 0;
    std::optional<std::int64_t> source_timestamp;  // OPC UA DateTime ticks
    std::optional<std::int64_t> server_timestamp;
    friend bool operator==(const ValuesRow&, const ValuesRow&) = default;
};

// The bytes of the Enhanced Packet Block for one chunk; `timestamp_us` counts microseconds since
// 1970-01-01 UTC. Lengths past UInt32 are written as 4294967295.
std::vector<std::uint8_t> write_chunk_packet(const CaptureRecord& record, std::uint64_t timestamp_us);

// The row of one recorded value: its plain text (empty without a value), its status code (0, Good,
// without one) and its timestamps.
ValuesRow values_row(std::int64_t time_ms, std::string node, const DataValue& value);

// Appends "time,node,value,status,source_timestamp,server_timestamp" and a line feed: times in
// ISO 8601 UTC (empty when there is none), node and value as CSV fields, the status by its
// recordings name.
void write_values_row(const ValuesRow& row, std::string& out);


}  // namespace opc_core::recording::writer
