// The decoder page: pasted hex taken apart by the plug-in that understands it. The page owns the mode
// choice (detect automatically or one named decoder), the paste box with the built-in samples and the
// hand-over to the plug-in's decode view; the breakdown is the plug-in's.
#pragma once

#include "registry/registry.hpp"

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/widgets/edited_text.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tessel_ui {
class Ui;
}

namespace halvex::frame {

// The decoder page's state, the page's own to write: the chosen decoder ("auto" detects), the
// pasted text, the sample it came from, and whether the first sample was put in yet. The bytes
// are those of the text at `parsed_revision`: a pasted text of megabytes is read through again
// only when its revision moved, not at every frame.
struct DecoderState {
    std::string id = "auto";
    tessel_ui::widgets::EditedText input;
    std::optional<std::string> sample;
    bool seeded = false;
    std::uint64_t parsed_revision = 0;  // no text has revision 0: the first draw parses
    std::vector<std::uint8_t> bytes;
};

// One entry of the decoder choice: automatic detection, or one decoder of one plug-in.
struct DecoderChoice {
    std::optional<std::size_t> plugin;  // the plug-in's index in the registry; none for "auto"
    std::string id;
    std::string label;
    friend bool operator==(const DecoderChoice&, const DecoderChoice&) = default;
};

// "auto" ("Auto-detect") first, then each plug-in's decoders, plug-ins in registry order and each
// plug-in's decoders in the order it lists them.
std::vector<DecoderChoice> decoder_choices(std::span<const std::unique_ptr<Protocol>> plugins);

struct LabelledSample {
    std::string label;  // "Modbus: RTU response, unit 10 cold room"
    std::vector<std::uint8_t> bytes;
};

// Every plug-in's samples in registry order, labelled with the protocol's name.
std::vector<LabelledSample> all_decoder_samples(const Registry& registry);

// The plug-in and decoder for the bytes: in "auto" the first plug-in whose detect_frame answers (none
// without bytes); otherwise the named mode when a plug-in offers it.
std::optional<std::pair<std::size_t, std::string>> detect_decoder(const Registry& registry,
                                                                  std::span<const DecoderChoice> modes,
                                                                  std::string_view decoder_id,
                                                                  std::span<const std::uint8_t> bytes);

// The status line under the paste box: "1 byte", "12 bytes", in "auto" followed by " · detected "
// and the detected mode's label, or "nothing".
std::string decoder_status(std::size_t byte_count, bool auto_mode, std::optional<std::string_view> detected_label);

// The protocols for "None of {} recognises these bytes": one name, "A or B", "A, B or C", or "the
// protocols of this build" without plug-ins.
std::string protocol_names_or(const Registry& registry);

// Draws the page from its own state: the mode strip and sample choice, the paste box and its status
// line, then the detected plug-in's decode view in a context `plugin_ctx` makes for that call.
void decoder_page(tessel_ui::Ui& ui, DecoderState& decoder, const Registry& registry,
                  const std::function<PluginCtx()>& plugin_ctx);

}  // namespace halvex::frame
