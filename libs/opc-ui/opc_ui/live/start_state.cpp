#include <opc_ui/live/start_state.hpp>

#include <opc_ui/store/profile.hpp>
#include <opc_ui/decoder/samples.hpp>

namespace opc_ui::live {

ExplorerState explorer_start() {
    ExplorerState state;
    state.expanded = {"s:bench", "c:" + std::string(store::bench_id)};
    state.selected = std::string(store::bench_id);
    return state;
}

opc_core::codec::paste::PasteState decoder_start() {
    opc_core::codec::paste::PasteState state;
    opc_core::codec::paste::parse_chunks(state, std::string(decoder::decoder_sample_texts().front().hex), 0);
    return state;
}

}  // namespace opc_ui::live
