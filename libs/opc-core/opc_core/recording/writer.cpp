/*
 * Turns a captured chunk into a pcapng packet block and a recorded value into a CSV line.
 * write_chunk_packet puts the 24-byte header before the chunk and leaves the framing to hvx_core.
 * values_row flattens a DataValue into a row, which write_values_row appends as text to the
 * caller's buffer. No state is kept between calls.
 */
#include <opc_core/recording/writer.hpp>

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/value.hpp>

#include <hvx_core/csv_field.hpp>
#include <hvx_core/pcapng.hpp>

#include <algorithm>
#include <limits>

namespace opc_core::recording::writer {
namespace {

// These four values are defined again in pcapng.cpp for the reader, which refuses another version
// and looks for the same flag bits, so both places must change together.
constexpr std::size_t chunk_header_size = 24;
constexpr std::uint8_t chunk_header_version = 1;
constexpr std::uint8_t has_optional_number = 2;
constexpr std::uint8_t has_optional_wide_number = 4;


// A plain cast would keep the low 32 bits and turn 4294967296 into 0.
std::uint32_t saturate_u32(std::size_t n) {
    return std::uint32_t(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// A sum overflows only when both terms have the same sign, so the sign of b alone picks the limit.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t saturating_mul(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a < 0) == (b < 0) ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

void write_datetime(std::string& out, std::optional<std::int64_t> ticks) {
    if (!ticks) return;
    if (auto text = codec::text::format_datetime(*ticks)) out += *text;
}

}  // namespace

std::vector<std::uint8_t> write_chunk_packet(const CaptureRecord& record, std::uint64_t timestamp_us) {
    // A number past 32 bits is treated like an absent one: no flag, and 0 in its field.
    const bool wide_fits =
        record.optional_wide_number && *record.optional_wide_number <= std::numeric_limits<std::uint32_t>::max();
    std::uint8_t flags = record.flags;
    // The bits are added, so the record's own flags must leave 2 and 4 clear: 1 with both numbers
    // becomes 7.
    if (record.optional_number) flags += has_optional_number;
    if (wide_fits) flags += has_optional_wide_number;

    hvx_core::pcapng::Bytes data;
    data.reserve(chunk_header_size + record.chunk.size());
    data.push_back(chunk_header_version);
    data.push_back(flags);
    // The order of these writes is the header's layout. Absent numbers are still written as 0 to
    // keep it at 24 bytes: 1 + 1 + 2 + 5 * 4.
    hvx_core::pcapng::put_u16(data, 0);
    hvx_core::pcapng::put_u32(data, record.first_number);
    hvx_core::pcapng::put_u32(data, record.optional_number.value_or(0));
    hvx_core::pcapng::put_u32(data, record.second_number);
    hvx_core::pcapng::put_u32(data, record.request_id);
    hvx_core::pcapng::put_u32(data, wide_fits ? std::uint32_t(*record.optional_wide_number) : 0);
    data.insert(data.end(), record.chunk.begin(), record.chunk.end());
    return hvx_core::pcapng::enhanced_packet_block(0, timestamp_us, data, saturate_u32(data.size()));
}

ValuesRow values_row(std::int64_t time_ms, std::string node, const DataValue& value) {
    return ValuesRow{
        time_ms,
        std::move(node),
        value.value ? codec::text::value_plain_text(*value.value) : std::string(),
        value.status.value_or(0),
        value.source_timestamp,
        value.server_timestamp,
    };
}

void write_values_row(const ValuesRow& row, std::string& out) {
    // Moves the time from the 1970 epoch to the DateTime epoch, then scales it to ticks. Extreme
    // times stick at the limit where plain arithmetic would overflow. The two timestamps below are
    // ticks already.
    write_datetime(out, saturating_mul(saturating_add(row.time_ms, codec::text::unix_epoch_ms), codec::text::ticks_per_ms));
    out += ',';
    // Node ids and value texts come from the server: neither may become a formula.
    hvx_core::append_text_field(out, row.node);
    out += ',';
    hvx_core::append_value_field(out, row.value);
    out += ',';
    out += codec::text::status_csv_text(row.status).view();
    out += ',';
    write_datetime(out, row.source_timestamp);
    out += ',';
    write_datetime(out, row.server_timestamp);
    out += '\n';
}

}  // namespace opc_core::recording::writer
