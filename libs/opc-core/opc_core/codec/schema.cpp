#include <opc_core/codec/schema.hpp>

#include <opc_core/codec/text/value.hpp>

#include <array>
#include <limits>
#include <unordered_map>
#include <vector>

namespace opc_core::codec {
namespace {

constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Index 0 is Boolean: the fewest bytes each built-in type takes (a null string is its length,
// a two-byte NodeId, an ExtensionObject with TypeId i=0 and no body, an empty mask).
constexpr std::array<std::uint8_t, 25> builtin_sizes = {
    1, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 4, 8, 16, 4, 4, 2, 2, 4, 6, 1, 3, 1, 1, 1,
};

// Both maps and the minimum size of each schema, built once on first use from the static rows;
// afterwards only read, from any thread.
struct Registry {
    std::unordered_map<std::string_view, const Schema*> by_name;
    std::unordered_map<std::uint32_t, const Schema*> by_encoding_id;
    std::vector<std::uint64_t> min_size;  // by table index

    Registry() {
        by_name.reserve(SCHEMAS.size());
        for (const Schema& schema : SCHEMAS) {
            by_name.emplace(schema.name, &schema);
            if (schema.encoding_id) by_encoding_id.emplace(*schema.encoding_id, &schema);
        }
        // The table has no cycles (recursion goes through ExtensionObject), so a depth-first sum
        // ends; `visiting` guards against an edited table that would loop.
        min_size.assign(SCHEMAS.size(), 0);
        std::vector<std::uint8_t> state(SCHEMAS.size(), 0);
        for (std::size_t i = 0; i < SCHEMAS.size(); ++i) compute(i, state);
    }

    std::uint64_t compute(std::size_t index, std::vector<std::uint8_t>& state) {
        if (state[index] == 2) return min_size[index];
        if (state[index] == 1) return 1;
        state[index] = 1;
        const Schema& schema = SCHEMAS[index];
        std::uint64_t total = 0;
        for (const SchemaField& field : schema.fields) {
            if (field.is_array) {
                total = saturating_add(total, 4);
            } else if (field.type.is_schema()) {
                auto it = by_name.find(field.type.schema);
                std::uint64_t size = it == by_name.end() ? 1 : compute(static_cast<std::size_t>(it->second - SCHEMAS.data()), state);
                total = saturating_add(total, size);
            } else {
                total = saturating_add(total, builtin_min_size(field.type.builtin));
            }
        }
        min_size[index] = schema.fields.empty() ? 1 : total;
        state[index] = 2;
        return min_size[index];
    }
};

const Registry& registry() {
    static const Registry instance;  // thread-safe one-time construction
    return instance;
}

}  // namespace

std::string_view FieldType::name() const {
    return is_schema() ? schema : text::builtin_type_name(builtin);
}

const Schema* structure_by_name(std::string_view name) {
    const auto& map = registry().by_name;
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

const Schema* structure_by_encoding_id(std::uint32_t encoding_id) {
    const auto& map = registry().by_encoding_id;
    auto it = map.find(encoding_id);
    return it == map.end() ? nullptr : it->second;
}

std::optional<std::string_view> encoding_id_name(const NodeId& node_id) {
    if (node_id.namespace_index != 0) return std::nullopt;
    const auto* number = std::get_if<std::uint32_t>(&node_id.identifier);
    if (number == nullptr) return std::nullopt;
    const Schema* schema = structure_by_encoding_id(*number);
    if (schema == nullptr) return std::nullopt;
    return schema->name;
}

std::uint64_t builtin_min_size(BuiltinType type) { return builtin_sizes[static_cast<std::size_t>(type) - 1]; }

std::uint64_t min_encoded_size(std::uint64_t total, const SchemaField& field) {
    if (field.is_array) return saturating_add(total, 4);
    if (!field.type.is_schema()) return saturating_add(total, builtin_min_size(field.type.builtin));
    const Schema* schema = structure_by_name(field.type.schema);
    if (schema == nullptr) return saturating_add(total, 1);
    return saturating_add(total, registry().min_size[static_cast<std::size_t>(schema - SCHEMAS.data())]);
}

}  // namespace opc_core::codec
