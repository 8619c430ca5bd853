// The decoder view for the views look: the PublishResponse sample with its Bad_SensorFailure value
// selected, and the truncated chunk as its chip loads it.
#pragma once

#include <opc_ui/live/start_state.hpp>
#include <opc_ui/decoder/samples.hpp>
#include <opc_ui/decoder/view.hpp>
#include <opc_ui/decoder/page.hpp>

#include <tessel_ui/ui.hpp>

#include <algorithm>
#include <string>

namespace opc_ui_test {

struct DecoderLookScene {
    opc_core::codec::paste::PasteState state;
    opc_ui::trace::TraceStates traces;

    void reset(bool truncated) {
        state = opc_ui::live::decoder_start();
        if (truncated) opc_core::codec::paste::parse_chunks(state, std::string(opc_ui::decoder::decoder_sample_texts()[4].hex), 4);
    }
    void draw(tessel_ui::Ui& ui, int frame) {
        opc_ui::decoder::decoder_page(ui, {&state, {nullptr, &traces}});
        if (frame != 0 || state.sample != 0) return;
        const auto* messages = opc_ui::decoder::pasted_messages(state);
        if (!messages) return;
        const auto& fields = messages->front().decoded.fields;
        const auto bad = std::ranges::find_if(fields, [](const auto& f) { return f.value_text.find("SensorFailure") != std::string::npos; });
        if (bad != fields.end()) opc_ui::decoder::select_field(state, std::size_t(bad - fields.begin()));
    }
};

}  // namespace opc_ui_test
