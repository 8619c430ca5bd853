/*
 * Decides which characters and icons the font atlas is to hold. Two fixed range lists, one written
 * out and one built from the icon table, become bitsets on first use, so a membership test reads
 * one bit. A `GlyphSet` grows only within the union of the two and turns its bits back into ImGui
 * range lists on request. Apart from that, two functions map icons to small consecutive code
 * points and back by their place in the sorted icon table.
 */
#include <tessel_ui/glyph_ranges.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>
#include <vector>

namespace tessel_ui {

const ImWchar* text_glyph_ranges() {
    static const ImWchar ranges[] = {
        0x0020, 0x017F,  // Basic Latin, Latin-1, Latin Extended-A
        0x0218, 0x021B,  // Romanian comma-below letters
        0x0384, 0x03CE,  // Greek letters
        0x0400, 0x045F,  // Cyrillic
        0x0490, 0x0491,
        0x2000, 0x206F,  // General Punctuation (dashes, quotes, bullet, ellipsis, prime)
        0x2070, 0x209F,  // superscripts and subscripts
        0x20A0, 0x20BF,  // currency signs
        0x2103, 0x2103,  // degree Celsius
        0x2109, 0x2109,
        0x2116, 0x2116,
        0x2122, 0x2122,
        0x2126, 0x2126,  // ohm
        0x212B, 0x212B,
        0x2190, 0x21AA,  // arrows
        0x21B5, 0x21B5,
        0x21BA, 0x21BB,
        0x21C4, 0x21C6,
        0x21D0, 0x21D5,
        0x21E7, 0x21E7,
        0x2202, 0x2202,  // mathematical operators in use
        0x2206, 0x2206,
        0x2211, 0x221E,
        0x2227, 0x222B,
        0x2248, 0x2248,
        0x2260, 0x2265,
        0x22C5, 0x22C5,
        0x22EF, 0x22EF,
        0x2300, 0x231B,  // technical: ceiling and floor, keyboard symbols
        0x2325, 0x2325,
        0x232B, 0x232B,
        0x23CE, 0x23CF,  // return symbol
        0x23E9, 0x23FA,  // media controls
        0x25A0, 0x25A1,  // geometric shapes
        0x25AA, 0x25AB,
        0x25B2, 0x25C1,
        0x25C6, 0x25CF,
        0x25E6, 0x25E6,
        0x2605, 0x2605,
        0x2620, 0x2620,
        0x26A0, 0x26A0,
        0x2713, 0x2718,  // check marks and crosses
        0xFFFD, 0xFFFD,  // replacement character
        0,
    };
    return ranges;
}

const ImWchar* icon_glyph_ranges() {
    static const std::vector<ImWchar> ranges = [] {
        std::vector<ImWchar> r;
        for (char32_t c : icons::used_code_points) {
            // The last element is the end of the open run, so a neighbour only moves it: 0xE048
            // then 0xE049 gives the one pair 0xE048, 0xE049. This relies on the table being
            // sorted.
            if (!r.empty() && r.back() + 1 == ImWchar(c)) r.back() = ImWchar(c);
            else {
                r.push_back(ImWchar(c));
                r.push_back(ImWchar(c));
            }
        }
        r.push_back(0);
        return r;
    }();
    return ranges.data();
}

namespace {

using CodePoints = std::bitset<0x10000>;

CodePoints code_points_of(const ImWchar* ranges) {
    CodePoints set;
    for (const ImWchar* r = ranges; r[0] != 0; r += 2)
        for (unsigned c = r[0]; c <= r[1]; ++c) set.set(c);
    return set;
}

const CodePoints& text_code_points() {
    static const CodePoints set = code_points_of(text_glyph_ranges());
    return set;
}

const CodePoints& icon_code_points() {
    static const CodePoints set = code_points_of(icon_glyph_ranges());
    return set;
}

// Every code point some face is used for.
const CodePoints& served() {
    static const CodePoints set = text_code_points() | icon_code_points();
    return set;
}

// The runs of `set` inside `ranges`, as a zero-terminated range list.
void ranges_within(const CodePoints& set, const ImWchar* ranges, std::vector<ImWchar>& out) {
    out.clear();
    for (const ImWchar* r = ranges; r[0] != 0; r += 2)
        for (unsigned c = r[0]; c <= r[1]; ++c) {
            if (!set.test(c)) continue;
            // Runs also join across adjoining source ranges: with every bit set, 0x2000 to 0x206F,
            // 0x2070 to 0x209F and 0x20A0 to 0x20BF come out as one pair.
            if (!out.empty() && unsigned(out.back()) + 1 == c) out.back() = ImWchar(c);
            else {
                out.push_back(ImWchar(c));
                out.push_back(ImWchar(c));
            }
        }
    out.push_back(0);
}

}  // namespace

bool in_text_glyph_ranges(char32_t code_point) { return code_point <= 0xFFFF && text_code_points().test(code_point); }

bool in_icon_glyph_ranges(char32_t code_point) { return code_point <= 0xFFFF && icon_code_points().test(code_point); }

namespace {
constexpr char32_t first_compact_icon = 0x100;
}

ImWchar compact_icon_code_point(char32_t code_point) {
    // The binary search below needs ascending order, so an icon added out of place stops the
    // build.
    static_assert(std::ranges::is_sorted(icons::used_code_points));
    const auto* at = std::ranges::lower_bound(icons::used_code_points, code_point);
    if (at == icons::used_code_points.end() || *at != code_point) return ImWchar(0xFFFF);
    return ImWchar(first_compact_icon + char32_t(at - icons::used_code_points.begin()));
}

char32_t icon_at_compact_code_point(char32_t compact) {
    // Below 0x100 this subtraction wraps to a huge number, which is why the next line also tests
    // `compact` itself. 0x100 gives place 0 and so 0xE038, while 0x41 comes back unchanged.
    const char32_t place = compact - first_compact_icon;
    return compact >= first_compact_icon && place < icons::used_code_points.size() ? icons::used_code_points[place]
                                                                                   : compact;
}

GlyphSet::GlyphSet() {
    // Goes through `add`, not `ask`, so the first `ask` about one of these characters still
    // returns true.
    for (char32_t c = 0x20; c < 0x7F; ++c) add(c);
}

bool GlyphSet::ask(char32_t code_point) {
    // All code points past 0xFFFF share the bit of 0xFFFD, so after one of them has been asked
    // about, `ask` returns false for the others.
    const unsigned c = code_point <= 0xFFFF ? unsigned(code_point) : 0xFFFDu;
    if (asked_.test(c)) return false;
    asked_.set(c);
    return true;
}

bool GlyphSet::add(char32_t code_point) {
    const unsigned c = code_point <= 0xFFFF ? unsigned(code_point) : 0xFFFDu;
    // Refusing what no range serves keeps the set within the two lists, so the range functions can
    // express every member.
    if (set_.test(c) || !served().test(c)) return false;
    set_.set(c);
    return true;
}

bool GlyphSet::add_all() {
    const CodePoints before = set_;
    set_ |= served();
    return set_ != before;
}

bool GlyphSet::contains(char32_t code_point) const {
    return set_.test(code_point <= 0xFFFF ? unsigned(code_point) : 0xFFFDu);
}

const ImWchar* GlyphSet::text_ranges() {
    ranges_within(set_, text_glyph_ranges(), text_);
    return text_.data();
}

// Lists icons at their private-use code points, not the compact ones. A new set holds no icon, so
// its list is just the terminating zero.
const ImWchar* GlyphSet::icon_ranges() {
    ranges_within(set_, icon_glyph_ranges(), icons_);
    return icons_.data();
}

}  // namespace tessel_ui
