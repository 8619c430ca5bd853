#include <opc_core/value.hpp>

namespace opc_core {

std::optional<BuiltinType> builtin_type_from_id(unsigned id) {
    if (id < 1 || id > 25) return std::nullopt;
    return static_cast<BuiltinType>(id);
}

}  // namespace opc_core
