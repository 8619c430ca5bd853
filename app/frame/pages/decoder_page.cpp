#include "frame/pages/decoder_page.hpp"

#include "frame/app.hpp"

#include "fmt/display.hpp"

#include <hvx_core/hex_text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/text_area.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace halvex::frame {

namespace {
constexpr float decoder_bar_height = 44;
constexpr float sample_width = 320;
constexpr float paste_height = 96;
constexpr std::string_view pasted = "pasted";
}  // namespace

std::vector<DecoderChoice> decoder_choices(std::span<const std::unique_ptr<Protocol>> plugins) {
    std::vector<DecoderChoice> choices{{std::nullopt, "auto", "Auto-detect"}};
    for (std::size_t i = 0; i < plugins.size(); ++i)
        for (DecoderInfo& d : plugins[i]->decoders()) choices.push_back({i, std::move(d.id), std::move(d.label)});
    return choices;
}

std::vector<LabelledSample> all_decoder_samples(const Registry& registry) {
    std::vector<LabelledSample> samples;
    for (const auto& plugin : registry.plugins()) {
        const std::string_view name = protocol_name(plugin->kind());
        for (DecoderSample& s : plugin->decoder_samples())
            samples.push_back({::fmt::format("{}: {}", name, s.label), std::move(s.bytes)});
    }
    return samples;
}

std::optional<std::pair<std::size_t, std::string>> detect_decoder(const Registry& registry,
                                                                  std::span<const DecoderChoice> modes,
                                                                  std::string_view decoder_id,
                                                                  std::span<const std::uint8_t> bytes) {
    if (decoder_id == "auto") {
        if (bytes.empty()) return std::nullopt;
        for (std::size_t i = 0; i < registry.plugins().size(); ++i)
            if (std::optional<std::string> id = registry.plugin(i)->detect_frame(bytes)) return std::pair{i, *id};
        return std::nullopt;
    }
    for (const DecoderChoice& mode : modes)
        if (mode.id == decoder_id) {
            if (!mode.plugin) return std::nullopt;
            return std::pair{*mode.plugin, mode.id};
        }
    return std::nullopt;
}

std::string decoder_status(std::size_t byte_count, bool auto_mode, std::optional<std::string_view> detected_label) {
    std::string text = ::fmt::format("{} {}", byte_count, byte_count == 1 ? "byte" : "bytes");
    if (auto_mode) text += ::fmt::format(" \u00b7 detected {}", detected_label.value_or("nothing"));
    return text;
}

std::string protocol_names_or(const Registry& registry) {
    const auto& plugins = registry.plugins();
    if (plugins.empty()) return "the protocols of this build";
    std::string names;
    for (std::size_t i = 0; i < plugins.size(); ++i) {
        if (i > 0) names += i + 1 == plugins.size() ? " or " : ", ";
        names += protocol_name(plugins[i]->kind());
    }
    return names;
}

namespace {
// The bytes of the pasted text, parsed again only when the text changed since the last parse.
const std::vector<std::uint8_t>& pasted_bytes(DecoderState& decoder) {
    if (decoder.parsed_revision != decoder.input.revision()) {
        decoder.bytes = hvx_core::hex::parse_pasted(decoder.input);
        decoder.parsed_revision = decoder.input.revision();
    }
    return decoder.bytes;
}
}  // namespace

void decoder_page(tessel_ui::Ui& ui, DecoderState& decoder, const Registry& registry,
                  const std::function<PluginCtx()>& plugin_ctx) {
    const std::vector<DecoderChoice> modes = decoder_choices(registry.plugins());
    const std::vector<LabelledSample> samples = all_decoder_samples(registry);

    if (!decoder.seeded) {
        decoder.seeded = true;
        if (decoder.input.empty() && !samples.empty()) {
            decoder.input = display::hex_with_spaces(samples.front().bytes);
            decoder.sample = samples.front().label;
        }
    }

    std::size_t mode_index = 0;
    for (std::size_t i = 0; i < modes.size(); ++i)
        if (modes[i].id == decoder.id) {
            mode_index = i;
            break;
        }
    std::vector<std::string> choices;
    for (const LabelledSample& s : samples) choices.push_back(s.label);
    choices.emplace_back(pasted);
    std::size_t chosen = choices.size() - 1;
    if (decoder.sample && !decoder.sample->empty())
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (samples[i].label == *decoder.sample) {
                chosen = i;
                break;
            }

    const tessel_ui::theme::Colours& c = ui.colours();
    // What the tab strip left of the central area.
    const tessel_ui::Rect page{{ui.max_rect().min.x, ui.cursor().y}, ui.max_rect().max};
    const tessel_ui::Rect bar{page.min, {page.max.x, page.min.y + decoder_bar_height}};
    ui.child(tessel_ui::Rect{{bar.min.x + 12, bar.min.y}, {bar.max.x - 12, bar.max.y - 1}}, [&](tessel_ui::Ui& top) {
        top.horizontal([&](tessel_ui::Ui& row) {
            row.set_spacing({12, 0});
            std::vector<tessel_ui::widgets::seg::Segment<std::size_t>> segments;
            for (std::size_t i = 0; i < modes.size(); ++i) {
                tessel_ui::widgets::seg::Segment<std::size_t> segment;
                segment.label = modes[i].label;
                segment.value = i;
                segments.push_back(std::move(segment));
            }
            std::size_t current = mode_index;
            tessel_ui::widgets::seg::show<std::size_t>(row, segments, current);
            if (current != mode_index && current < modes.size()) decoder.id = modes[current].id;
            std::size_t picked = chosen;
            if (tessel_ui::widgets::select(row, "sample", std::span<const std::string>(choices), picked, sample_width) &&
                picked < samples.size()) {
                decoder.input = display::hex_with_spaces(samples[picked].bytes);
                decoder.sample = samples[picked].label;
            }
        });
    });
    ui.painter().hline(bar.min.x, bar.max.x, ui.painter().round_to_pixel_centre(bar.max.y - 0.5f),
                       tessel_ui::Stroke{1, c.border});
    ui.advance({page.width(), decoder_bar_height});

    const std::vector<std::uint8_t>& bytes = pasted_bytes(decoder);
    auto detected = detect_decoder(registry, modes, decoder.id, bytes);

    ui.add_space(8);
    tessel_ui::Ui box = ui.horizontal([&](tessel_ui::Ui& row) {
        row.add_space(12);
        row.vertical([&](tessel_ui::Ui& col) {
            col.set_spacing({0, 4});
            const tessel_ui::Response field =
                tessel_ui::widgets::text_area(col, "decoder-input", decoder.input,
                                              "Paste hex: a Modbus frame, an OPC UA chunk or an MQTT packet",
                                              page.width() - 24, paste_height, true);
            if (field.changed) {
                // The status line and the breakdown below show the text as it is after this edit.
                decoder.sample.reset();
                pasted_bytes(decoder);
                detected = detect_decoder(registry, modes, decoder.id, bytes);
            }
            std::optional<std::string_view> label;
            if (detected)
                for (const DecoderChoice& m : modes)
                    if (m.id == detected->second) {
                        label = m.label;
                        break;
                    }
            tessel_ui::widgets::paragraph(col, decoder_status(bytes.size(), decoder.id == "auto", label),
                                          tessel_ui::FontId::proportional(11), c.text_muted);
        });
    });
    (void)box;
    ui.add_space(8);
    const float line_y = ui.cursor().y;
    ui.painter().hline(page.min.x, page.max.x, ui.painter().round_to_pixel_centre(line_y + 0.5f),
                       tessel_ui::Stroke{1, c.divider});
    ui.add_space(1);

    if (detected) {
        PluginCtx ctx = plugin_ctx();
        registry.plugin(detected->first)->decode_view(ctx, bytes, detected->second, ui);
    } else if (bytes.empty()) {
        tessel_ui::widgets::empty_state(ui, tessel_ui::icons::binary, "Nothing to decode", "Paste hex above.");
    } else {
        tessel_ui::widgets::empty_state(
            ui, tessel_ui::icons::binary, "Nothing to decode",
            ::fmt::format("None of {} recognises these bytes. Pick a mode above to see where they fail.",
                        protocol_names_or(registry)));
    }
}

}  // namespace halvex::frame
