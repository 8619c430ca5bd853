#include <opc_ui/decoder/page.hpp>

#include <opc_ui/decoder/view.hpp>
#include <opc_ui/views/callout.hpp>
#include <opc_ui/decoder/input_band.hpp>

#include <hvx_core/hex_text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::decoder {
namespace {

namespace paste = opc_core::codec::paste;

void prompt(tessel_ui::Ui& ui) {
    tessel_ui::widgets::empty_state(ui, tessel_ui::icons::binary, "Paste hex",
                                    "A whole UA TCP chunk: MSG, HEL, ACK or ERR, as copied from Trace, Wireshark or a server log.");
}

// Below the input: the prompt, the hex error above it, or the decoded messages.
void result_area(tessel_ui::Ui& ui, paste::PasteState& state) {
    ui.set_spacing({0, 0});
    const tessel_ui::theme::Colours& c = ui.colours();
    if (const auto* error = std::get_if<paste::HexTextError>(&state.result)) {
        const std::string title = fmt::format("{}.", error->text());
        views::framed_callout(ui,
                       views::CalloutSpec{ui.available_width(), views::CalloutKind::Error, c.bad, title,
                                   "Paste the bytes as hex pairs: spaces, colons, commas and 0x are ignored.", nullptr},
                       true);
        prompt(ui);
    } else if (decoder::pasted_messages(state)) {
        decoder::show(ui, state, c);
    } else {
        prompt(ui);
    }
}

}  // namespace

void take_bytes(KeptBytes& kept, paste::PasteState& state, std::span<const std::uint8_t> bytes) {
    if (kept && std::ranges::equal(*kept, bytes)) return;
    kept.emplace(bytes.begin(), bytes.end());
    paste::parse_chunks(state, hvx_core::hex::spaced(bytes), paste::own_text_sample);
}

void show_decoder_page(tessel_ui::Ui& ui, KeptBytes& kept, paste::PasteState& state, std::span<const std::uint8_t> bytes) {
    take_bytes(kept, state, bytes);
    result_area(ui, state);
}

void decoder_page(tessel_ui::Ui& ui, const DecoderPageContext& context) {
    ui.set_spacing({0, 0});
    decoder::input_band(ui, *context.state, context.traces);
    result_area(ui, *context.state);
}

}  // namespace opc_ui::decoder
