// Rows transcribed from OPC 10000-6 Annex A.1 (the standard attribute ids), in id order from 1.
#include <opc_core/codec/text/attributes.hpp>

#include <array>

namespace opc_core::codec::text {
namespace {

// clang-format off
constexpr std::array<std::string_view, 27> rows = {
    "NodeId",          "NodeClass",       "BrowseName",      "DisplayName",        "Description",
    "WriteMask",       "UserWriteMask",   "IsAbstract",      "Symmetric",          "InverseName",
    "ContainsNoLoops", "EventNotifier",   "Value",           "DataType",           "ValueRank",
    "ArrayDimensions", "AccessLevel",     "UserAccessLevel", "MinimumSamplingInterval", "Historizing",
    "Executable",      "UserExecutable",  "DataTypeDefinition", "RolePermissions",  "UserRolePermissions",
    "AccessRestrictions", "AccessLevelEx",
};
// clang-format on

}  // namespace

std::optional<std::string_view> attribute_name(std::uint32_t id) {
    if (id < 1 || id > rows.size()) return std::nullopt;
    return rows[id - 1];
}

}  // namespace opc_core::codec::text
