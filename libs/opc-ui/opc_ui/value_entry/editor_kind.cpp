#include <opc_ui/value_entry/editor_kind.hpp>

#include <opc_core/nodeid/text.hpp>

#include <fmt/format.h>

namespace opc_ui::value_entry {
namespace {

constexpr std::uint32_t first_editable_type = 1;  // Boolean
constexpr std::uint32_t last_editable_type = 12;  // String
constexpr std::int32_t scalar_rank = -1;
constexpr std::int32_t one_dimension_rank = 1;

}  // namespace

EditorKind node_type_text(const opc_core::NodeId& data_type, std::int32_t value_rank) {
    const auto* type_id = std::get_if<std::uint32_t>(&data_type.identifier);
    if (data_type.namespace_index != 0 || type_id == nullptr || *type_id < first_editable_type ||
        *type_id > last_editable_type)
        return fmt::format("DataType {} is not edited here yet", opc_core::nodeid::text::node_id_text(data_type));
    if (value_rank != scalar_rank && value_rank != one_dimension_rank)
        return fmt::format("ValueRank {} is not edited here yet", value_rank);
    return Editable{static_cast<EditKind>(*type_id - 1), value_rank == one_dimension_rank};
}

}  // namespace opc_ui::value_entry
