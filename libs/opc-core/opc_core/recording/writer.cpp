#include <opc_core/recording/writer.hpp>

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/value.hpp>
#include <opc_core/codec/writer.hpp>

#include <hvx_core/csv_field.hpp>

#include <algorithm>
#include <limits>

namespace opc_core::recording::writer {
namespace {

constexpr std::uint32_t enhanced_packet_block = 6;
constexpr std::size_t chunk_header_size = 24;
constexpr std::uint8_t chunk_header_version = 1;
constexpr std::uint8_t has_optional_number = 2;
constexpr std::uint8_t has_optional_wide_number = 4;
// Block type, block total length and the trailing copy of the length; then interface id, the two
// timestamp halves and the two lengths.
constexpr std::size_t block_frame_size = 12;
constexpr std::size_t packet_fields_size = 20;

constexpr std::int64_t unix_epoch_ms_since_1601 = codec::text::seconds_1601_to_1970 * 1000;
constexpr std::int64_t ticks_per_ms = codec::text::ticks_per_second / 1000;

std::uint32_t saturate_u32(std::size_t n) {
    return std::uint32_t(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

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
    const std::size_t packet_size = chunk_header_size + record.chunk.size();
    const std::size_t padded_size = (packet_size + 3) / 4 * 4;
    const std::uint32_t block_length = saturate_u32(block_frame_size + packet_fields_size + padded_size);
    const bool wide_fits =
        record.optional_wide_number && *record.optional_wide_number <= std::numeric_limits<std::uint32_t>::max();

    codec::writer::Writer w;
    w.bytes.reserve(block_frame_size + packet_fields_size + padded_size);
    codec::writer::write_uint32(w, enhanced_packet_block);
    codec::writer::write_uint32(w, block_length);
    codec::writer::write_uint32(w, 0);  // interface id
    codec::writer::write_uint32(w, std::uint32_t(timestamp_us >> 32));
    codec::writer::write_uint32(w, std::uint32_t(timestamp_us));
    codec::writer::write_uint32(w, saturate_u32(packet_size));  // captured length
    codec::writer::write_uint32(w, saturate_u32(packet_size));  // original length

    std::uint8_t flags = record.flags;
    if (record.optional_number) flags += has_optional_number;
    if (wide_fits) flags += has_optional_wide_number;
    codec::writer::write_byte(w, chunk_header_version);
    codec::writer::write_byte(w, flags);
    codec::writer::write_uint16(w, 0);
    codec::writer::write_uint32(w, record.first_number);
    codec::writer::write_uint32(w, record.optional_number.value_or(0));
    codec::writer::write_uint32(w, record.second_number);
    codec::writer::write_uint32(w, record.request_id);
    codec::writer::write_uint32(w, wide_fits ? std::uint32_t(*record.optional_wide_number) : 0);
    codec::writer::write_raw(w, record.chunk);
    w.bytes.resize(w.bytes.size() + (padded_size - packet_size), 0);
    codec::writer::write_uint32(w, block_length);
    return std::move(w.bytes);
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
    write_datetime(out, saturating_mul(saturating_add(row.time_ms, unix_epoch_ms_since_1601), ticks_per_ms));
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
