#include <opc_ui/views/decoder_page.hpp>

#include <opc_ui/trace/decoder_view.hpp>
#include <opc_ui/views/icon_label_row.hpp>

#include <hvx_core/hex_text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::views {
namespace {

namespace paste = opc_core::codec::paste;

void prompt(tessel_ui::Ui& ui) {
    tessel_ui::widgets::empty_state(ui, tessel_ui::icons::binary, "Paste hex",
                                    "A whole UA TCP chunk: MSG, HEL, ACK or ERR, as copied from Trace, Wireshark or a server log.");
}

}  // namespace

void take_bytes(KeptBytes& kept, paste::PasteState& state, std::span<const std::uint8_t> bytes) {
    if (kept && std::ranges::equal(*kept, bytes)) return;
    kept.emplace(bytes.begin(), bytes.end());
    paste::parse_chunks(state, hvx_core::hex::spaced(bytes), paste::own_text_sample);
}

void show_decoder_page(tessel_ui::Ui& ui, KeptBytes& kept, paste::PasteState& state, std::span<const std::uint8_t> bytes) {
    take_bytes(kept, state, bytes);
    ui.set_spacing({0, 0});
    const tessel_ui::theme::Colours& c = ui.colours();
    if (const auto* error = std::get_if<paste::HexTextError>(&state.result)) {
        const std::string title = fmt::format("{}.", error->text());
        callout(ui, IconLabelRow{icon_error, c.bad, title, &c, "Paste the bytes as hex pairs: spaces, colons, commas and 0x are ignored."},
                error_callout_fill(c));
        prompt(ui);
    } else if (trace::decoder::pasted_messages(state)) {
        trace::decoder::show(ui, state, c);
    } else {
        prompt(ui);
    }
}

}  // namespace opc_ui::views
