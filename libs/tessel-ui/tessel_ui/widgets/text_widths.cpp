/*
 * Converts between byte offsets and x positions on a line by summing character advances from the
 * nearest checkpoint. Both directions first find or create the line's table, extend it just past
 * the target, then walk the few KiB that remain. The tables hold offsets into the text, so each
 * edit has to go through `patch` before the next query.
 */
#include <tessel_ui/widgets/text_widths.hpp>

#include <algorithm>
#include <iterator>
#include <limits>

namespace tessel_ui::widgets {

char32_t decode_at(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    // A sequence cut off by the end of the text reads as U+FFFD and moves on one byte, so a
    // caller's loop still advances.
    if (length == 0 || at + length > text.size()) {
        ++at;
        return lead < 0x80 ? lead : U'\uFFFD';
    }
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    for (std::size_t i = 1; i < length; ++i) c = c << 6 | (byte(at + i) & 0x3Fu);
    at += length;
    return c;
}

GlyphAdvances::GlyphAdvances(std::function<float(char32_t)> advance) : advance_(std::move(advance)) {
    for (char32_t c = 0; c < ascii_.size(); ++c) ascii_[c] = advance_(c);
}

void LineWidths::set_advances(GlyphAdvances advances) {
    advances_ = std::move(advances);
    lines_.clear();
}

// The reference holds only until the next call, which may clear or reallocate `lines_`.
LineWidths::Line& LineWidths::line(std::size_t start) {
    for (Line& l : lines_)
        if (l.start == start) return l;
    // The lines asked for are the ones in view and the caret's: a few dozen at most.
    if (lines_.size() >= lines_kept) lines_.clear();
    lines_.push_back({start, {{start, 0.0}}});
    return lines_.back();
}

void LineWidths::extend(std::string_view text, Line& line, std::size_t offset, double x) {
    Place last = line.points.back();
    while (!line.ended && last.offset <= offset && last.x <= x) {
        std::size_t at = last.offset;
        double pen = last.x;
        // A character crossing `stop` is taken whole, so checkpoints stay on character boundaries.
        const std::size_t stop = std::min(text.size(), last.offset + checkpoint_bytes);
        while (at < stop && text[at] != '\n') pen += advances_.at(text, at);
        last = {at, pen};
        if (at >= text.size() || text[at] == '\n') line.ended = true;
        // An empty line, or one resumed at its end after `patch`, adds no duplicate point.
        if (last.offset != line.points.back().offset) line.points.push_back(last);
    }
}

// An offset inside a character gives the x after it; one past the line's end gives the end's x.
double LineWidths::x_of(std::string_view text, std::size_t line_start, std::size_t offset) {
    const Place from = place_at_or_before(text, line_start, offset);
    std::size_t at = from.offset;
    double pen = from.x;
    while (at < offset && at < text.size() && text[at] != '\n') pen += advances_.at(text, at);
    return pen;
}

LineWidths::Place LineWidths::place_at_or_before(std::string_view text, std::size_t line_start, std::size_t offset) {
    Line& l = line(line_start);
    // Infinite x leaves the offset as the only bound: in a long ASCII line from 0, offset 5000
    // adds points at 4096 and 8192.
    extend(text, l, offset, std::numeric_limits<double>::infinity());
    const auto after = std::upper_bound(l.points.begin(), l.points.end(), offset, [](std::size_t o, const Place& p) { return o < p.offset; });
    // `offset` must not be below `line_start`; the point at x 0 then always precedes `after`.
    return *std::prev(after);
}

LineWidths::Place LineWidths::place_before(std::string_view text, std::size_t line_start, double x) {
    Line& l = line(line_start);
    extend(text, l, std::numeric_limits<std::size_t>::max(), x);
    const auto after = std::upper_bound(l.points.begin(), l.points.end(), x, [](double v, const Place& p) { return v < p.x; });
    return after == l.points.begin() ? l.points.front() : *std::prev(after);
}

std::size_t LineWidths::offset_at(std::string_view text, std::size_t line_start, double x, Landing landing) {
    if (x < 0 && landing == Landing::Nearest) return line_start;
    const Place from = place_before(text, line_start, x);
    std::size_t at = from.offset;
    double pen = from.x;
    while (at < text.size() && text[at] != '\n') {
        std::size_t next = at;
        const double width = advances_.at(text, next);
        // With 10-point characters, x 16 lies in the second: Nearest gives its far edge, Before
        // its start.
        if (x < pen + width)
            return landing == Landing::Nearest && x >= pen + width / 2 ? next : at;
        pen += width;
        at = next;
    }
    return at;
}

void LineWidths::patch(std::size_t at, std::size_t removed, std::size_t inserted) {
    const auto moved = [&](std::size_t o) { return o - removed + inserted; };
    std::erase_if(lines_, [&](Line& l) {
        // Replacing 10 bytes at 100 by 3 moves a start at 200 to 193.
        if (at + removed < l.start) {
            l.start = moved(l.start);
            for (Place& p : l.points) p.offset = moved(p.offset);
            return false;
        }
        if (at < l.start) return true;
        // A point exactly at the edit stays, since its x depends only on the bytes before it.
        std::erase_if(l.points, [&](const Place& p) { return p.offset > at; });
        l.ended = false;
        return false;
    });
}

}  // namespace tessel_ui::widgets
