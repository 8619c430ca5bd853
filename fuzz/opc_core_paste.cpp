// Text pasted into the OPC UA decoder page or the server page's paste box: any text is read as hex
// or refused with an error inside the text, and what is read is cut into chunks that cover the
// bytes in order, grouped into messages whose byte colours cover each message.
#include "property.hpp"

#include <opc_core/codec/paste.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

namespace {

using fuzz::check;

using namespace opc_core::codec::paste;

void check_chunks(std::span<const std::uint8_t> bytes) {
    const auto chunks = cut_chunks(bytes);
    std::size_t at = 0;
    for (const auto& c : chunks) {
        check(c.start == at && c.end > c.start && c.end <= bytes.size(), "chunks cover the bytes in order");
        at = c.end;
    }
    check(at == bytes.size(), "the chunks end where the bytes end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    PasteState state;
    parse_chunks(state, text, own_text_sample);
    check(state.text == text && state.revision == 1, "the state keeps the pasted text");

    if (const auto* error = std::get_if<HexTextError>(&state.result)) {
        const auto position = std::visit([](const auto& k) { return k.position; }, error->kind);
        check(position >= 1 && position <= size, "a hex error points into the text");
        (void)error->text();
        return 0;
    }
    const auto bytes = parse_hex_bytes(text);
    check(bytes.has_value(), "text the paste reads is hex");
    check_chunks(*bytes);
    if (std::holds_alternative<NoBytes>(state.result)) {
        check(bytes->empty(), "no bytes only for separators");
        return 0;
    }
    for (const auto& message : std::get<std::vector<PastedMessage>>(state.result)) {
        check(!message.chunks.empty(), "a message has a chunk");
        for (const auto& c : message.chunks) check(c.end <= bytes->size(), "a message's chunks lie in the bytes");
        check(message.byte_kinds.size() == message.bytes.size(), "every message byte has a colour");
    }
    return 0;
}
