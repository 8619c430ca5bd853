// Sparkplug B payloads: the reader never fails other than by an error value inside the input, its rows
// stay inside the input, decode agrees with read, and typing every metric (which decodes DataSet and
// Template values) never fails. The explanation under a PUBLISH keeps its rows inside the payload;
// what decodes is written back by the writer to bytes that decode to the same payload; and an integer
// typed by a datatype of 1 to 8 or DateTime can be written back under that datatype as the same value,
// unless it is wider than the datatype's field, which the writer refuses.
#include <mqtt_core/sparkplug/explain.hpp>
#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/pb_writer.hpp>
#include <mqtt_core/sparkplug/value_text.hpp>

#include <cstdlib>

using namespace mqtt_core::sparkplug;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    auto r = pb::read_payload(input);
    if (r.error && (r.error->at > size || r.error->message.empty())) std::abort();
    for (const auto& f : r.rows)
        if (f.start > f.end || f.end > size) std::abort();
    auto decoded = pb::decode_payload(input);
    if (decoded.has_value() == r.error.has_value()) std::abort();
    for (const auto& m : r.payload.metrics) {
        if (auto v = metric_typed_value(m, std::nullopt)) (void)value_text(*v);
        (void)metric_summary(m);
    }
    (void)find_bd_seq(r.payload.metrics);

    constexpr std::size_t offset = 40;  // as if behind a fixed header and a topic
    const auto rows = pb::explain_publish_payload(input, offset, "spBv1.0/g/NDATA/e", size & 1);
    if (rows.empty()) std::abort();
    for (const auto& f : rows)
        if (f.start < offset || f.start > f.end || f.end > offset + size) std::abort();
    (void)mqtt_core::describe_payload(input, "spBv1.0/g/DDATA/e/d", 120);
    (void)mqtt_core::describe_payload(input, std::nullopt, 40);

    if (decoded) {
        // Compared as bytes, so that a NaN value (unequal to itself) still compares.
        // A payload with no field at all is written as no bytes, which the reader refuses ("empty
        // payload") as a received Sparkplug message must carry something.
        const auto written = pb::encode_payload(*decoded);
        if (!written.empty()) {
            auto back = pb::decode_payload(written);
            if (!back || pb::encode_payload(*back) != written) std::abort();
        }

        for (const auto& m : decoded->metrics) {
            if (!m.value || !m.datatype) continue;
            const bool integer = std::holds_alternative<IntValue>(*m.value) || std::holds_alternative<LongValue>(*m.value);
            const DataType dt = *m.datatype;
            if (!integer || !((dt >= datatype::Int8 && dt <= datatype::UInt64) || dt == datatype::DateTime)) continue;
            const TypedValue typed = typed_value(*m.value, dt);
            const auto raw = metric_value_from_typed(typed, dt);
            // A UInt32 sent in the 64-bit field keeps every bit it arrived with, more than UInt32's
            // 32-bit field can carry: the writer refuses it rather than write another number.
            const auto* u = typed.get_if<TypedValue::UInt>();
            if (dt == datatype::UInt32 && u && u->value > 0xFFFFFFFFu) {
                if (raw) std::abort();
                continue;
            }
            if (!raw || typed_value(*raw, dt) != typed) std::abort();
        }
    }
    return 0;
}
