/*
 * Claims the available area, fetches the line index kept in widget memory and rebuilds it when the
 * text differs, then sizes the scrolled content from line count and longest line. Inside the
 * scroll area the current offset is turned into a range of lines, and only those are tokenised,
 * laid out and painted.
 */
#include <tessel_ui/widgets/code_lines.hpp>

#include <tessel_ui/fonts.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/widgets/layout_with_line_height.hpp>
#include <tessel_ui/widgets/text_lines.hpp>
#include <tessel_ui/widgets/wide_scroll_area.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace tessel_ui::widgets {
namespace {

// What the view keeps of the text between frames: where its lines start, and the length of the
// longest line in code points, which with a monospace face gives the content's width.
struct KeptLines {
    TextLines lines;
    std::size_t widest = 0;
};

// Counts every byte except line ends, "\r" and UTF-8 continuation bytes (10xxxxxx), so "é" (C3 A9)
// adds one. The closing max takes in a last line without "\n".
std::size_t widest_line(std::string_view text) {
    std::size_t widest = 0;
    std::size_t current = 0;
    for (const char byte : text) {
        if (byte == '\n') {
            widest = std::max(widest, current);
            current = 0;
        } else if (byte != '\r' && (static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            ++current;  // a lead byte: one code point
        }
    }
    return std::max(widest, current);
}

// On a last line without "\n", find gives npos and substr keeps the whole rest. One "\r" at the
// end is cut.
std::string_view line_at(const TextLines& lines, std::string_view text, std::size_t i) {
    std::string_view line = lines.from_line(text, i);
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

void code_lines(Ui& ui, std::string_view id, std::string_view text, const LineTokens& tokens,
                const CodeLinesLook& look) {
    const Response place = ui.allocate({ui.available_width(), std::max(0.0f, ui.available_height())}, Sense::Hover, id);
    if (!place.visible) return;
    KeptLines& kept = ui.ctx().memory().get_or_insert(Id(place.id).with("tessel-ui-code-lines"), KeptLines{});
    if (!kept.lines.made_of(text)) kept = KeptLines{TextLines(text), widest_line(text)};

    const std::size_t count = kept.lines.count();
    const float advance = ui.fonts().advance(look.font, U'0');
    // Multiplying by a single digit's advance gives the right width only while all glyphs are
    // equally wide, so the look's font should be monospace.
    const ImVec2 content{2 * look.margin.x + float(kept.widest) * advance,
                         2 * look.margin.y + float(count) * look.line_height};
    // The scrolling child's own id: the allocated place already answers to `id`.
    const std::string child_id = std::string(id) + "-scroll";
    const theme::Colours& colours = ui.colours();
    wide_scroll_area(ui, child_id.c_str(), place.rect, [&](Ui& area) {
        const ImVec2 origin = reserve_content(content);
        const ScrollView view = scroll_view();
        const float top = view.offset.y - look.margin.y;
        const auto first = std::size_t(std::clamp(std::floor(top / look.line_height), 0.0f, float(count)));
        const auto end = std::size_t(std::clamp(std::ceil((top + view.size.y) / look.line_height), 0.0f, float(count)));
        std::vector<docview::Token> found;
        for (std::size_t i = first; i < end; ++i) {
            const std::string_view line = line_at(kept.lines, text, i);
            // The callback appends, so the previous line's tokens must go first; the vector's
            // capacity is reused.
            found.clear();
            tokens(line, found);
            auto [galley, offset] = layout_with_line_height(
                area.fonts(), docview::highlight(line, found, look.font, std::nullopt, colours), look.line_height);
            const ImVec2 at{origin.x + look.margin.x, origin.y + look.margin.y + float(i) * look.line_height + offset};
            area.painter().galley(at, *galley, colours.text);
        }
    });
}

}  // namespace tessel_ui::widgets
