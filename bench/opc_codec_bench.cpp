// Throughput of the OPC UA binary codec on a ReadResponse of 500 DataValues (a Double value,
// a status and both timestamps each), the shape of a large polled read. Decoding runs without a
// field tree, as the OPC UA stack uses it; the tree variant is there for comparison.
#include <opc_core/codec/decode.hpp>
#include <opc_core/codec/text/datetime_scale.hpp>
#include <opc_core/codec/writer.hpp>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace opc_core;
using namespace opc_core::codec;

// Sets both the length of the Results list and the item count that report() uses, so the
// values-per-second figure stays right when it changes.
constexpr std::size_t value_count = 500;
constexpr std::int64_t base_ticks = 133'537'680'000'000'000;

Structure make(std::string name, std::vector<StructureField> fields) { return Structure{std::move(name), std::move(fields)}; }

Structure read_response() {
    std::vector<Variant> results;
    results.reserve(value_count);
    for (std::size_t i = 0; i < value_count; ++i) {
        DataValue dv;
        // Each value differs, in steps of a quarter: i = 3 gives 0.75.
        dv.value.emplace(std::in_place_type<Variant>, static_cast<double>(i) * 0.25);
        dv.status = 0;
        // Source timestamps lie one millisecond apart, and each server timestamp is one tick after
        // its source, so the two fields of a value are never equal.
        dv.source_timestamp = base_ticks + static_cast<std::int64_t>(i) * opc_core::codec::text::ticks_per_ms;
        dv.server_timestamp = base_ticks + static_cast<std::int64_t>(i) * opc_core::codec::text::ticks_per_ms + 1;
        results.emplace_back(Box<DataValue>{std::move(dv)});
    }
    Structure header = make("ResponseHeader", {{"Timestamp", Variant{DateTime{base_ticks}}},
                                               {"RequestHandle", Variant{std::uint32_t{42}}},
                                               {"ServiceResult", Variant{StatusCode{0}}},
                                               {"ServiceDiagnostics", Variant{Box<DiagnosticInfo>{}}},
                                               {"StringTable", Variant{VariantList{std::vector<Variant>{}}}},
                                               {"AdditionalHeader", Variant{Box<ExtensionObject>{}}}});
    return make("ReadResponse", {{"ResponseHeader", Variant{std::move(header)}},
                                 {"Results", Variant{VariantList{std::move(results)}}},
                                 {"DiagnosticInfos", Variant{VariantList{}}}});
}

// Used in the set-up of the benchmarks, outside their timed loops. A body that cannot be written
// ends the whole run, so no figure is ever reported for a partial message.
std::vector<std::uint8_t> encoded(const Structure& body) {
    writer::Writer w;
    if (!writer::write_structure(w, body)) std::abort();
    return w.bytes;
}

// The byte argument is the encoded size of one message. Both totals are scaled by the iterations,
// so 1,000 iterations count as 500,000 items.
void report(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * value_count));
}

void encode_read_response(benchmark::State& state) {
    const Structure body = read_response();
    // One untimed encoding gives the exact size. Reserving it in the loop keeps repeated growth of
    // the buffer out of the figure, though one allocation per iteration is still timed.
    const std::size_t size = encoded(body).size();
    for (auto _ : state) {
        writer::Writer w;
        w.bytes.reserve(size);
        auto written = writer::write_structure(w, body);
        // Without these two calls the compiler could drop the encoding, as nothing else reads its
        // result.
        benchmark::DoNotOptimize(written);
        benchmark::DoNotOptimize(w.bytes.data());
    }
    report(state, size);
}

// Shared body of the three decoding benchmarks. The message and the schema are made once before
// the loop, so only building the decoder, decoding and destroying the result are timed.
void decode(benchmark::State& state, bool record_tree, bool build_values) {
    const std::vector<std::uint8_t> bytes = encoded(read_response());
    const Schema& schema = *structure_by_name("ReadResponse");
    for (auto _ : state) {
        // A new decoder in each iteration starts again at the first byte of the same message.
        Decoder decoder(bytes, Limits{}, record_tree, build_values);
        auto decoded = decode_structure(decoder, schema);
        if (!decoded) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(decoded);
    }
    report(state, bytes.size());
}

// The flags are record_tree, then build_values.
void decode_read_response(benchmark::State& state) { decode(state, false, true); }
void check_read_response(benchmark::State& state) { decode(state, false, false); }
void explain_read_response(benchmark::State& state) { decode(state, true, true); }

}  // namespace

BENCHMARK(encode_read_response);
BENCHMARK(decode_read_response);        // values built, no tree: the stack's path
BENCHMARK(check_read_response);         // neither values nor tree
BENCHMARK(explain_read_response);       // values and the field tree, for comparison
