// OPC UA binary bodies from the wire or pasted text: the first byte picks one of the structure
// schemas (or, past the table, a Variant), the rest is decoded. Every decode answers with a value
// or an error inside the input; the tree stays inside the bytes it read; the tree, the values and
// the bare check agree; and whatever decodes encodes to bytes that decode and encode to the
// same bytes again.
#include <opc_core/codec/decode.hpp>
#include <opc_core/codec/writer.hpp>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using namespace opc_core;
using namespace opc_core::codec;

struct Outcome {
    std::optional<DecodeError> error;
    std::optional<Structure> structure;
    std::optional<Value> value;
    std::size_t consumed = 0;
};

Outcome decode(std::span<const std::uint8_t> bytes, const Schema* schema, bool record_tree, bool build_values,
               std::vector<DecodedField>* tree = nullptr) {
    Decoder decoder(bytes, Limits{}, record_tree, build_values);
    Outcome out;
    if (schema != nullptr) {
        auto got = decode_structure(decoder, *schema);
        if (got) out.structure = std::move(*got); else out.error = std::move(got.error());
    } else {
        auto got = decode_variant(decoder, record_tree);
        if (got) out.value = std::move(got->value); else out.error = std::move(got.error());
    }
    if (decoder.depth != 0 || decoder.suppress != 0 || decoder.end != bytes.size()) std::abort();
    if (decoder.position > bytes.size()) std::abort();
    if (out.error) {
        if (out.error->offset > bytes.size()) std::abort();
        (void)out.error->text();
    }
    out.consumed = decoder.position;
    if (tree != nullptr) *tree = std::move(decoder.fields);
    return out;
}

std::vector<std::uint8_t> encode(const Outcome& decoded) {
    writer::Writer w;
    auto written = decoded.structure ? writer::write_structure(w, *decoded.structure) : writer::write_variant(w, *decoded.value);
    if (!written) std::abort();  // a decoded value always encodes
    return w.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const Schema* schema = data[0] < SCHEMAS.size() ? &SCHEMAS[data[0]] : nullptr;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);

    std::vector<DecodedField> tree;
    const Outcome explained = decode(bytes, schema, true, true, &tree);
    for (const DecodedField& field : tree) {
        if (field.start > field.end) std::abort();
        if (field.end > bytes.size()) std::abort();
        (void)field.name.view();
        (void)field.type_name.view();
    }
    const Outcome plain = decode(bytes, schema, false, true);
    const Outcome checked = decode(bytes, schema, false, false);
    if (explained.error != plain.error || plain.error != checked.error) std::abort();
    if (explained.consumed != plain.consumed || plain.consumed != checked.consumed) std::abort();
    if (plain.error) return 0;

    const std::vector<std::uint8_t> first = encode(plain);
    if (encode(explained) != first) std::abort();
    const Outcome again = decode(first, schema, false, true);
    if (again.error || again.consumed != first.size()) std::abort();
    if (encode(again) != first) std::abort();
    return 0;
}
