// Sparkplug B payloads: the reader never fails other than by an error value inside the input, its rows
// stay inside the input, decode agrees with read, and typing every metric (which decodes DataSet and
// Template values) never fails.
#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/value_text.hpp>

#include <cstdlib>

using namespace mqtt_core::sparkplug;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    auto r = pb::read_payload(input);
    if (r.error && (r.error->at > size || r.error->message.empty())) std::abort();
    for (const auto& f : r.rows)
        if (f.start > f.end || f.end > size) std::abort();
    if (pb::decode_payload(input).has_value() == r.error.has_value()) std::abort();
    for (const auto& m : r.payload.metrics) {
        if (auto v = metric_typed_value(m, std::nullopt)) (void)value_text(*v);
        (void)metric_summary(m);
    }
    (void)find_bd_seq(r.payload.metrics);
    return 0;
}
