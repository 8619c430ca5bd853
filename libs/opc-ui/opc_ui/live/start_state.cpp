#include <opc_ui/live/start_state.hpp>

#include <opc_ui/profile.hpp>

namespace opc_ui::live {

const std::string_view decoder_sample =
    "4D 53 47 46 C1 00 00 00 07 00 00 00 01 00 00 00 43 2F 00 00 E7 17 00 00 01 00 3D 03 E0 C2 CB 76 1C 5B DD 01 "
    "22 65 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 01 00 00 00 88 10 00 00 00 88 10 00 00 80 D8 CA "
    "76 1C 5B DD 01 01 00 00 00 01 00 2B 03 01 5F 00 00 00 03 00 00 00 01 00 00 00 0D 0B CD CC CC CC CC DC 96 40 "
    "80 57 AF 4A 1C 5B DD 01 80 D8 CA 76 1C 5B DD 01 08 00 00 00 0F 0B 00 00 00 00 00 00 00 00 00 00 8C 80 80 D8 "
    "CA 76 1C 5B DD 01 80 D8 CA 76 1C 5B DD 01 03 00 00 00 0D 01 01 80 D8 CA 76 1C 5B DD 01 80 D8 CA 76 1C 5B DD "
    "01 00 00 00 00 00 00 00 00 00 00 00 00";

ExplorerState explorer_start() {
    ExplorerState state;
    state.expanded = {"s:bench", "c:" + std::string(bench_id)};
    state.selected = std::string(bench_id);
    return state;
}

opc_core::codec::paste::PasteState decoder_start() {
    opc_core::codec::paste::PasteState state;
    opc_core::codec::paste::parse_chunks(state, std::string(decoder_sample), 0);
    return state;
}

}  // namespace opc_ui::live
