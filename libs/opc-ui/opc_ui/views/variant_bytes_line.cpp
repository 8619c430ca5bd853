/*
 * Builds a single text job from differently styled pieces: a caption, the first byte, a preview of
 * the bytes after it and the type label.
 */
#include <opc_ui/views/variant_bytes_line.hpp>

#include <opc_ui/views/byte_preview.hpp>
#include <opc_ui/views/view_texts.hpp>

#include <fmt/format.h>

namespace opc_ui::views {
namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::TextFormat;

constexpr float variant_text_size = 12;
constexpr float variant_label_size = 11;

}  // namespace

tessel_ui::TextJob variant_bytes_line(std::span<const std::uint8_t> bytes, std::string_view type_label,
                                      const tessel_ui::theme::Colours& palette, std::size_t max) {
    tessel_ui::TextJob job;
    job.append("Variant ", 0, TextFormat::simple(FontId::proportional(variant_text_size), palette.text_secondary));
    // first(1) and subspan(1) need at least one byte; without bytes only the caption and the type
    // label remain.
    if (!bytes.empty()) {
        job.append(hex_pairs(bytes.first(1)), 0, TextFormat::simple(FontId{variant_text_size, FontFamily::MonoMedium}, palette.code_function));
        // `max` does not count the first byte, so 9 bytes with max 4 show 1 + 4 pairs.
        job.append(fmt::format(" {}", hex_preview(bytes.subspan(1), max)), 0, TextFormat::simple(FontId::monospace(variant_text_size), palette.code_function));
    }
    job.append(fmt::format(" {}", type_label), 0, TextFormat::simple(FontId::proportional(variant_label_size), palette.text_muted));
    return job;
}

}  // namespace opc_ui::views
