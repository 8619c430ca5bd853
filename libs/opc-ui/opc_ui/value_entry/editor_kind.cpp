/*
 * Decides from a node's data type and value rank whether a value editor exists, or which sentence
 * explains that there is none.
 */
#include <opc_ui/value_entry/editor_kind.hpp>

#include <opc_core/nodeid/text.hpp>

#include <fmt/format.h>

#include <utility>

namespace opc_ui::value_entry {
namespace {

constexpr std::int32_t scalar_rank = -1;
constexpr std::int32_t one_dimension_rank = 1;

}  // namespace

std::optional<opc_core::BuiltinType> editable_type(std::uint32_t type_id) {
    if (type_id < std::to_underlying(first_editable_type) || type_id > std::to_underlying(last_editable_type))
        return std::nullopt;
    return static_cast<opc_core::BuiltinType>(type_id);
}

EditorKind node_type_text(const opc_core::NodeId& data_type, std::int32_t value_rank) {
    // A NodeId with another kind of identifier gives a null pointer here and ends in the DataType
    // sentence.
    const auto* type_id = std::get_if<std::uint32_t>(&data_type.identifier);
    const auto type = type_id != nullptr ? editable_type(*type_id) : std::nullopt;
    // The namespace counts as well as the number: ns=2;i=12 is not the built-in String, although
    // 12 is in range.
    if (data_type.namespace_index != 0 || !type)
        return fmt::format("DataType {} is not edited here yet", opc_core::nodeid::text::node_id_text(data_type));
    if (value_rank != scalar_rank && value_rank != one_dimension_rank)
        return fmt::format("ValueRank {} is not edited here yet", value_rank);
    return Editable{*type, value_rank == one_dimension_rank};
}

}  // namespace opc_ui::value_entry
