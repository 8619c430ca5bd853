#include <tessel_ui/widgets/timeline.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/kept_drawing.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace tessel_ui::widgets::timeline {
namespace {

constexpr FontId tick_font{10.5f, FontFamily::Monospace};
constexpr FontId lane_font{11.5f, FontFamily::MonoMedium};
constexpr FontId sublabel_font{11, FontFamily::Proportional};
constexpr FontId legend_font{11, FontFamily::Proportional};
constexpr const char* minus = "\u2212";

// Never more ticks than this in one frame, whatever the caller hands in.
constexpr std::size_t max_ticks_per_frame = 50;

// How many mark kinds and styles there are: tables of per-lane marks hold one entry for each.
constexpr std::size_t mark_kinds = 5;
constexpr std::size_t mark_styles = 10;
static_assert(std::size_t(MarkKind::Diamond) + 1 == mark_kinds);
static_assert(std::size_t(MarkStyle::HatchedMuted) + 1 == mark_styles);

constexpr std::uint64_t second_ms = 1000;
constexpr std::uint64_t minute_ms = 60 * second_ms;
constexpr std::uint64_t hour_ms = 60 * minute_ms;
constexpr std::uint64_t day_ms = 24 * hour_ms;

constexpr std::array<std::uint64_t, 25> steps_ms = {
    1,           2,           5,          10,         20,         25,         50,           100,
    200,         250,         500,        1000,       2000,       5000,       10000,        30 * second_ms,
    minute_ms,   5 * minute_ms, 10 * minute_ms, 30 * minute_ms, hour_ms, 6 * hour_ms, 12 * hour_ms, day_ms,
    7 * day_ms};

// Steps up to 10 s are labelled in milliseconds; the longer ones in the largest unit that divides them.
std::string tick_label(const char* sign, std::uint64_t value_ms, std::uint64_t step_ms) {
    if (step_ms <= 10000) return fmt::format("{}{} ms", sign, value_ms);
    if (step_ms % day_ms == 0) return fmt::format("{}{} d", sign, value_ms / day_ms);
    if (step_ms % hour_ms == 0) return fmt::format("{}{} h", sign, value_ms / hour_ms);
    if (step_ms % minute_ms == 0) return fmt::format("{}{} min", sign, value_ms / minute_ms);
    return fmt::format("{}{} s", sign, value_ms / second_ms);
}

struct Palette {
    Colour colour;       // solid colour, or the stripes of a hatched style
    Colour fill;         // hatched styles: the bar's fill
    bool hatched = false;
    friend bool operator==(const Palette&, const Palette&) = default;
};

Palette palette(const theme::Colours& c, MarkStyle style) {
    switch (style) {
    case MarkStyle::Accent: return {c.accent, {}, false};
    case MarkStyle::AccentFaint: return {c.accent.multiply(0.24f), {}, false};
    case MarkStyle::AccentSoft: return {chrome::mix(c.accent, c.panel, 0.62f), {}, false};
    case MarkStyle::Good: return {c.good, {}, false};
    case MarkStyle::Warn: return {c.warn, {}, false};
    case MarkStyle::Bad: return {c.bad, {}, false};
    case MarkStyle::Muted: return {c.text_muted, {}, false};
    case MarkStyle::TextFaint: return {c.text.multiply(0.3f), {}, false};
    case MarkStyle::HatchedBad: return {c.bad, c.bad.multiply(0.18f), true};
    case MarkStyle::HatchedMuted: return {c.text_muted.multiply(0.45f), c.text_muted.multiply(0.1f), true};
    }
    return {c.accent, {}, false};
}

// The bar filled, or filled and crossed by 45-degree stripes 5 points apart.
void paint_bar(const Painter& p, const Rect& bar, Rounding rounding, const Palette& pal) {
    if (!pal.hatched) {
        p.rect_filled(bar, rounding, pal.colour);
        return;
    }
    p.rect_filled(bar, rounding, pal.fill);
    const Painter clipped = p.with_clip(bar.intersect(p.clip_rect()));
    if (clipped.clip_rect().empty()) return;
    const float h = bar.height();
    for (float x = bar.min.x - h; x < bar.max.x; x += 5)
        clipped.line_segment({x, bar.max.y}, {x + h, bar.min.y}, {1.5f, pal.colour});
}

void paint_instant(const Painter& p, MarkKind kind, float size, float x, const Rect& lane, const Palette& pal) {
    const ImVec2 centre{x, lane.centre().y};
    switch (kind) {
    case MarkKind::Tick: p.rect_filled(Rect({x - 0.5f, lane.min.y + 7}, {x + 1, lane.max.y - 7}), 0, pal.colour); break;
    case MarkKind::Bar: {
        const float h = std::min(size, lane.height() - 6);
        p.rect_filled(Rect({x - 2, lane.max.y - 2 - h}, {x + 2, lane.max.y - 2}), 1, pal.colour);
        break;
    }
    case MarkKind::Circle: p.circle_stroke(centre, 4, {1.5f, pal.colour}); break;
    case MarkKind::Dot: p.circle_filled(centre, 4, pal.colour); break;
    case MarkKind::Diamond: {
        const ImVec2 pts[4] = {{x, centre.y - 5.5f}, {x + 5.5f, centre.y}, {x, centre.y + 5.5f}, {x - 5.5f, centre.y}};
        p.convex_polygon(pts, pal.colour.multiply(0.25f), {1.5f, pal.colour});
        break;
    }
    }
}

// Instant marks of one kind, size and style in one lane differ only in x. The first is tessellated
// by ImGui and its vertices kept; the others are copies moved sideways, since anti-aliased circles,
// diamonds and rounded bars cost far more to tessellate than to copy. A mark whose drawing changed
// the draw list's commands (a clip or vertex-offset change) is not kept and is drawn afresh.
class Stamps {
public:
    Stamps(ImDrawList* list, std::size_t keys) : list_(list), stamps_(keys) {}

    template <class Paint>
    void draw(std::size_t key, float x, float size, const Paint& paint) {
        Stamp& s = stamps_[key];
        if (s.kept && s.size == size) {
            replay(s, x - s.x);
            return;
        }
        const int vtx0 = list_->VtxBuffer.Size, idx0 = list_->IdxBuffer.Size, cmds = list_->CmdBuffer.Size;
        const unsigned base = list_->_VtxCurrentIdx;
        paint();
        const int vtx = list_->VtxBuffer.Size - vtx0, idx = list_->IdxBuffer.Size - idx0;
        s.kept = vtx > 0 && list_->CmdBuffer.Size == cmds && list_->_VtxCurrentIdx == base + unsigned(vtx);
        if (!s.kept) return;
        s.x = x;
        s.size = size;
        s.vtx.assign(list_->VtxBuffer.Data + vtx0, list_->VtxBuffer.Data + vtx0 + vtx);
        s.idx.resize(std::size_t(idx));
        for (int i = 0; i < idx; ++i) s.idx[std::size_t(i)] = ImDrawIdx(list_->IdxBuffer.Data[idx0 + i] - base);
    }

private:
    struct Stamp {
        bool kept = false;
        float x = 0;
        float size = 0;
        std::vector<ImDrawVert> vtx;
        std::vector<ImDrawIdx> idx;  // relative to the first vertex
    };

    void replay(const Stamp& s, float dx) {
        const std::size_t nv = s.vtx.size(), ni = s.idx.size();
        list_->PrimReserve(int(ni), int(nv));
        const unsigned base = list_->_VtxCurrentIdx;  // after a possible vertex-offset change
        ImDrawVert* v = list_->_VtxWritePtr;
        std::memcpy(v, s.vtx.data(), nv * sizeof(ImDrawVert));
        for (std::size_t k = 0; k < nv; ++k) v[k].pos.x += dx;
        add_base(list_->_IdxWritePtr, s.idx.data(), ni, base, base + nv <= 0x10000);
        list_->_VtxWritePtr = v + nv;
        list_->_IdxWritePtr += ni;
        list_->_VtxCurrentIdx += unsigned(nv);
    }

    // dst = src + base. With 16-bit indices four go at once when no sum reaches 65,536 (`fits`), so
    // no carry crosses from one lane of the word into the next.
    static void add_base(ImDrawIdx* dst, const ImDrawIdx* src, std::size_t n, unsigned base, bool fits) {
        std::size_t k = 0;
        if (sizeof(ImDrawIdx) == 2 && fits) {
            const std::uint64_t spread = std::uint64_t(base & 0xffff) * 0x0001000100010001ull;
            for (; k + 4 <= n; k += 4) {
                std::uint64_t w;
                std::memcpy(&w, src + k, 8);
                w += spread;
                std::memcpy(dst + k, &w, 8);
            }
        }
        for (; k < n; ++k) dst[k] = ImDrawIdx(src[k] + base);
    }

    ImDrawList* list_;
    std::vector<Stamp> stamps_;
};

// Instants are groups of one; consecutive spans of one id in one lane are one group.
struct Group {
    std::size_t first = 0;  // event indexes, inclusive
    std::size_t last = 0;
    Time start = 0;
    Time end = 0;
    bool span = false;
};

// What decides the thinned marks of a frame.
struct LayoutKey {
    const Event* events = nullptr;
    std::size_t count = 0;
    std::uint64_t revision = 0;
    std::size_t lanes = 0;
    Time start = 0;
    Time end = 0;
    float plot_left = 0;
    float plot_width = 0;
    float pixels_per_point = 0;
    std::optional<std::uint64_t> selected;
    friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
};

// A mark to paint: an instant at `x1`, or a bar from `x1` to `x2`, with what its event says of
// its shape, so that painting tens of thousands of marks reads this list alone, not the events.
struct Painted {
    float x1 = 0;
    float x2 = 0;
    float size = 0;
    std::uint32_t lane = 0;
    MarkKind kind = MarkKind::Tick;
    MarkStyle style = MarkStyle::Accent;
    bool span = false;
};

// Where a group in the window can be hit: an instant at `x1`, a span's bar from `x1` to `x2`.
struct HitBox {
    float x1 = 0;
    float x2 = 0;
    std::uint32_t lane = 0;
    bool span = false;
};

// What else decides the vertices of the thinned marks: where the lanes are, the colours, and how
// ImGui tessellates (the font atlas's white pixel, anti-aliasing, curve tolerances).
struct DrawKey {
    Rect clip;
    std::vector<Rect> lanes;
    std::array<Palette, mark_styles> palettes;
    float inset = 0;
    float opacity = 0;
    ImTextureID texture = nullptr;
    float white_u = 0;
    float white_v = 0;
    ImDrawListFlags flags = 0;
    float circle_error = 0;
    float curve_tolerance = 0;
    friend bool operator==(const DrawKey&, const DrawKey&) = default;
};

// A kept copy of the marks' vertices is appended faster than the marks are copied from their
// stamps only while it is small; a dense timeline's copy (tens of megabytes) saves nothing and
// is not kept.
constexpr int max_kept_vertices = 65536;

// The marks left after thinning in event order, the groups inside the window (the only ones the
// pointer can hit), the selected groups and the data's extent; with a revision also the marks'
// vertices as last drawn while they are few, appended again while their drawing key holds.
struct MarkLayout {
    std::optional<LayoutKey> key;
    std::vector<Painted> marks;
    std::vector<Group> visible_groups;
    std::vector<HitBox> hit_boxes;  // one per visible group, made when the pointer first comes
    std::vector<Group> selected_groups;
    Time data_lo = std::numeric_limits<Time>::max();
    Time data_hi = 0;
    std::optional<DrawKey> drawn_key;
    KeptDrawing drawn;
};

// Where the timeline draws: its area, the plot between the labels and the right margin, the lanes'
// extent and the time window over the plot's width.
struct Plot {
    Rect area;
    float left = 0;
    float right = 0;
    float width = 0;
    float lanes_top = 0;
    float lanes_bottom = 0;
    Window window;
    double span = 1;
    const TimelineStyle* style = nullptr;

    float x_of(Time t) const { return left + float((double(t) - double(window.start)) / span * width); }

    Rect lane_rect(std::size_t i) const {
        const TimelineStyle& st = *style;
        const float pitch = lanes_top + float(i) * st.lane_height;
        return Rect({st.full_width_lanes ? area.min.x : left, pitch + st.lane_inset_top},
                    {st.full_width_lanes ? area.max.x : right, pitch + st.lane_height - st.lane_inset_bottom});
    }
};

Plot plot_of(const Timeline& tl, const Rect& area) {
    const TimelineStyle& st = tl.style;
    Plot plot;
    plot.area = area;
    plot.style = &tl.style;
    plot.left = area.min.x + st.label_width;
    plot.right = area.max.x - st.right_margin;
    plot.width = plot.right - plot.left;
    plot.lanes_top = area.min.y + st.top_margin;
    plot.lanes_bottom = plot.lanes_top + float(tl.lanes.size()) * st.lane_height;
    plot.window = tl.window;
    const Window& win = tl.window;
    plot.span = double(std::max<Time>(win.end > win.start ? win.end - win.start : 0, 1));
    return plot;
}

MarkLayout lay_out(const Timeline& tl, const LayoutKey& key, const Plot& plot) {
    MarkLayout out;
    out.key = key;
    const std::size_t lanes = key.lanes;
    const float ppp = key.pixels_per_point;
    const Window& win = tl.window;
    std::vector<std::int32_t> last_column(lanes * mark_kinds * mark_styles, std::numeric_limits<std::int32_t>::min());
    std::vector<float> last_size(lanes * mark_kinds * mark_styles, 0);
    std::vector<std::int64_t> last_bar(lanes * mark_styles, std::numeric_limits<std::int64_t>::min());
    std::optional<Group> open;
    const auto close = [&](const Group& g) {
        const Event& e = tl.events[g.first];
        if (tl.selected && e.id == *tl.selected) out.selected_groups.push_back(g);
        const bool inside = g.span ? !(g.start > win.end || g.end < win.start) : e.at >= win.start && e.at <= win.end;
        if (inside) out.visible_groups.push_back(g);
    };
    for (std::size_t i = 0; i < tl.events.size(); ++i) {
        const Event& e = tl.events[i];
        if (e.lane >= lanes) continue;
        const Time stop = e.mark.span ? std::max(e.mark.end, e.at) : e.at;
        out.data_lo = std::min(out.data_lo, e.at);
        out.data_hi = std::max(out.data_hi, stop);
        if (e.mark.span && open && open->span && open->last + 1 == i && tl.events[i - 1].id == e.id &&
            tl.events[i - 1].lane == e.lane) {
            open->last = i;
            open->start = std::min(open->start, e.at);
            open->end = std::max(open->end, e.mark.end);
        } else {
            if (open) close(*open);
            open = Group{i, i, e.at, e.mark.span ? e.mark.end : e.at, e.mark.span};
        }

        if (!e.mark.span) {
            if (e.at < win.start || e.at > win.end) continue;
            // Marks of one shape and style that fall on the pixel column of the one drawn before
            // them in their lane add nothing visible: dense data draws at most one per column.
            // Bar instants are one shape only at one height: a bar of another height on the
            // column still shows.
            const float x = plot.x_of(e.at);
            const int column = int(std::floor(x * ppp));
            const std::size_t key = (e.lane * mark_kinds + std::size_t(e.mark.kind) % mark_kinds) * mark_styles +
                                    std::size_t(e.style) % mark_styles;
            std::int32_t& seen = last_column[key];
            float& seen_size = last_size[key];
            const bool same_shape = e.mark.kind != MarkKind::Bar || seen_size == e.mark.size;
            if (seen == column && same_shape) continue;
            seen = column;
            seen_size = e.mark.size;
            out.marks.push_back({x, x, e.mark.size, std::uint32_t(e.lane), e.mark.kind, e.style, false});
            continue;
        }
        if (e.at > win.end || e.mark.end < win.start || e.mark.end <= e.at) continue;
        const float x1 = std::max(plot.x_of(e.at), plot.left);
        const float x2 = std::min(plot.x_of(e.mark.end), plot.right);
        if (x2 <= x1 - 0.8f) continue;
        // Likewise a bar covering the same pixel columns as the last one of its style in its lane.
        const std::int64_t cols = (std::int64_t(std::floor(x1 * ppp)) << 32) ^ std::int64_t(std::uint32_t(std::floor(x2 * ppp)));
        std::int64_t& seen = last_bar[e.lane * mark_styles + std::size_t(e.style) % mark_styles];
        if (seen == cols) continue;
        seen = cols;
        out.marks.push_back({x1, x2, 0, std::uint32_t(e.lane), e.mark.kind, e.style, true});
    }
    if (open) close(*open);
    return out;
}

TimelineResponse show_timeline(Ui& ui, const Timeline& tl, ImGuiID id, std::optional<std::uint64_t> revision);

}  // namespace

std::uint64_t tick_step_ms(double span_ms) {
    for (std::uint64_t s : steps_ms)
        if (span_ms / double(s) <= 9) return s;
    return std::uint64_t(std::ceil(span_ms / 9 / double(day_ms))) * day_ms;
}

std::vector<Tick> auto_ticks(const Window& w) {
    std::vector<Tick> out;
    const Time span = std::max<Time>(w.end > w.start ? w.end - w.start : 0, 1);
    const double d = double(span) / 1000;
    const std::uint64_t s = tick_step_ms(d);
    if (w.live) {
        const std::uint64_t k = std::uint64_t(d);
        for (std::uint64_t j = k / s + 1; j-- > 0;) {
            const std::uint64_t back = j * s * 1000;
            if (back > w.end || w.end - back < w.start) continue;
            out.push_back({j == 0 ? std::string("now") : tick_label(minus, j * s, s), w.end - back});
        }
    } else {
        for (std::uint64_t j = 0; double(j * s) <= d; ++j) out.push_back({tick_label("+", j * s, s), w.start + j * s * 1000});
    }
    return out;
}

Window zoom_pan(const Window& window, double fraction, double zoom, double pan_fraction, Time max_span) {
    Window w = window;
    if (zoom != 1) {
        const double span = double(std::max<Time>(w.end > w.start ? w.end - w.start : 0, 1));
        const double c = std::max(0.0, std::round(double(w.start) + fraction * span));
        double n = std::max(span / std::max(zoom, 1.19e-7), 100.0);
        n = std::min(n, std::max(double(max_span), span));
        const double start = std::max(0.0, std::round(c - (c - double(w.start)) * n / span));
        w.start = Time(start);
        w.end = Time(std::round(start + n));
        w.live = false;
    }
    if (pan_fraction != 0) {
        const Time span = std::max<Time>(w.end > w.start ? w.end - w.start : 0, 1);
        const double shift = std::round(double(span) * pan_fraction);
        w.start = Time(std::max(0.0, double(w.start) - shift));
        w.end = w.start + span;
        w.live = false;
    }
    return w;
}

TimelineResponse show(Ui& ui, const Timeline& tl) { return show_timeline(ui, tl, 0, std::nullopt); }

TimelineResponse show(Ui& ui, const Timeline& tl, ImGuiID id, std::uint64_t revision) {
    return show_timeline(ui, tl, id, revision);
}

namespace {

// The time grid: a line at each tick over the lanes and its label, every so many labels left
// out when they would not fit between the lines.
void paint_grid(Ui& ui, const Painter& p, const Timeline& tl, const Plot& plot) {
    const TimelineStyle& st = tl.style;
    const theme::Colours& c = ui.colours();
    const Window& win = tl.window;
    const bool lanes = !tl.lanes.empty();
    std::vector<Tick> made;
    std::span<const Tick> ticks;
    if (tl.ticks) ticks = *tl.ticks;
    else {
        made = auto_ticks(win);
        ticks = made;
    }
    std::size_t every = 1;
    if (!tl.ticks && ticks.size() >= 2 && plot.width > 0) {
        const float w = ui.fonts().layout(TextJob::simple("\u22122000 ms", tick_font, {}))->size.x;
        every = std::max<std::size_t>(1, std::size_t(std::ceil((w + 10) / (plot.width / float(ticks.size() - 1)))));
    }
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < ticks.size() && drawn < max_ticks_per_frame; ++i) {
        const float x = plot.x_of(ticks[i].at);
        if (x < plot.left - 0.5f || x > plot.right + 0.5f) continue;
        ++drawn;
        if (lanes) p.vline(x, plot.lanes_top, plot.lanes_bottom, {1, c.divider});
        const std::size_t number = tl.ticks || !win.live ? i : ticks.size() - 1 - i;
        if (!tl.ticks && number % every != 0) continue;
        const GalleyRef g = ui.fonts().layout(TextJob::simple(ticks[i].label, tick_font, {}));
        const float left = win.live && ticks[i].at == win.end ? x - g->size.x : x - g->size.x / 2;
        const float top = st.labels_below ? plot.lanes_bottom + st.label_gap : plot.area.max.y - st.label_gap - g->size.y;
        p.galley_in({left, top}, *g, c.text_muted);
    }
    if (st.edge_line && lanes) p.vline(plot.left, plot.lanes_top, plot.lanes_bottom, {1, c.divider});
}

// The lanes' stripes, highlights and colour bars with their labels and sublabels.
void paint_lanes(Ui& ui, const Painter& p, const Timeline& tl, const Plot& plot) {
    const TimelineStyle& st = tl.style;
    const theme::Colours& c = ui.colours();
    const Rect& area = plot.area;
    for (std::size_t i = 0; i < tl.lanes.size(); ++i) {
        const Lane& lane = tl.lanes[i];
        const Rect rect = plot.lane_rect(i);
        p.rect_filled(rect, 0, c.text.multiply(i % 2 == 0 ? 0.03f : 0.05f));
        if (lane.highlight) p.rect_filled(rect, 0, c.accent.multiply(0.07f));
        if (lane.colour) p.rect_filled(Rect({area.min.x, rect.min.y}, {area.min.x + 2, rect.max.y}), 0, *lane.colour);
        const float cy = rect.centre().y;
        if (!lane.label.empty()) {
            const GalleyRef g = ui.fonts().layout(TextJob::simple(lane.label, lane_font, {}));
            p.galley_in({area.min.x + 8, cy - g->size.y / 2}, *g, c.text);
        }
        if (!lane.sublabel.empty()) {
            const float sx = lane.sublabel_x.value_or(st.sublabel_x);
            const GalleyRef g = one_line(ui.fonts(), lane.sublabel, sublabel_font, c.text_muted, st.label_width - sx - 8);
            p.galley_in({area.min.x + sx, cy - g->size.y / 2}, *g, c.text_muted);
        }
    }
}

// What painting and hitting the marks of one frame needs: each lane's rectangle, each style's
// colours and the bars' inset.
struct MarkScene {
    std::vector<Rect> lane_rects;
    std::array<Palette, mark_styles> palettes;
    float inset = 0;
};

MarkScene mark_scene(const theme::Colours& c, const Timeline& tl, const Plot& plot) {
    MarkScene scene;
    for (std::size_t s = 0; s < scene.palettes.size(); ++s) scene.palettes[s] = palette(c, MarkStyle(s));
    scene.lane_rects.resize(tl.lanes.size());
    for (std::size_t i = 0; i < tl.lanes.size(); ++i) scene.lane_rects[i] = plot.lane_rect(i);
    scene.inset = tl.style.span_inset;
    return scene;
}

// The events, the data's extent, the groups the pointer may hit and the selected groups, in one
// pass, kept between frames in the widget's memory when the caller gives a revision (else laid
// out into `fresh`). Groups close in the order they start (a span group only grows by the next
// event), so the hit test sees them in event order without a list of all of them.
MarkLayout& marks_of(Ui& ui, const Timeline& tl, const Plot& plot, ImGuiID id, std::optional<std::uint64_t> revision,
                     MarkLayout& fresh) {
    const float ppp = std::max(ui.ctx().viewport().pixels_per_point, 1.0f);
    const LayoutKey key{tl.events.data(), tl.events.size(), revision.value_or(0), tl.lanes.size(), tl.window.start,
                        tl.window.end, plot.left, plot.width, ppp, tl.selected};
    if (!revision || id == 0) {
        fresh = lay_out(tl, key, plot);
        return fresh;
    }
    MarkLayout& layout = ui.ctx().memory().get_or_insert(Id(id).with("timeline-layout"), MarkLayout{});
    if (!(layout.key && *layout.key == key)) layout = lay_out(tl, key, plot);
    return layout;
}

void paint_marks(const Painter& p, ImDrawList* list, const Timeline& tl, const MarkLayout& layout,
                 const MarkScene& scene) {
    Stamps stamps(list, tl.lanes.size() * mark_kinds * scene.palettes.size());
    for (const Painted& d : layout.marks) {
        const Rect& rect = scene.lane_rects[d.lane];
        const std::size_t palette_index = std::size_t(d.style) < scene.palettes.size() ? std::size_t(d.style) : 0;
        const Palette& pal = scene.palettes[palette_index];
        if (!d.span) {
            const std::size_t stamp =
                (d.lane * mark_kinds + std::size_t(d.kind) % mark_kinds) * scene.palettes.size() + palette_index;
            stamps.draw(stamp, d.x1, d.size,
                        [&] { paint_instant(p.with_exact_placement(), d.kind, d.size, d.x1, rect, pal); });
            continue;
        }
        paint_bar(p, Rect({d.x1, rect.min.y + scene.inset}, {std::max(d.x1 + 0.8f, d.x2), rect.max.y - scene.inset}),
                  0, pal);
    }
}

// Marks that stand still are drawn once: later frames append the same vertices again, unless
// there are too many of them to keep.
void draw_marks(const Painter& p, ImDrawList* list, const Timeline& tl, MarkLayout& layout, bool kept_layout,
                const MarkScene& scene) {
    if (!kept_layout || !KeptDrawing::possible(list)) {
        paint_marks(p, list, tl, layout, scene);
        return;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    DrawKey drawing{p.clip_rect(), scene.lane_rects, scene.palettes, scene.inset, p.opacity(),
                    list->_CmdHeader.TextureId, white.x, white.y, list->Flags,
                    style.CircleTessellationMaxError, style.CurveTessellationTol};
    const KeptDrawing::Start start = KeptDrawing::begin(list);
    if (layout.drawn.kept() && layout.drawn_key == drawing) {
        layout.drawn.replay(list, start);
        return;
    }
    paint_marks(p, list, tl, layout, scene);
    if (list->VtxBuffer.Size - start.vtx <= max_kept_vertices && layout.drawn.keep(list, start)) {
        layout.drawn_key = std::move(drawing);
        return;
    }
    layout.drawn.clear();
    layout.drawn_key.reset();
}

// The group under the pointer at `m`: the nearest instant within 5 points, else a span's bar.
// The visible groups' places, worked out once per layout: a pointer that stays over a dense
// timeline then reads this list alone each frame, not the events.
void make_hit_boxes(const Timeline& tl, const Plot& plot, MarkLayout& layout) {
    if (layout.hit_boxes.size() == layout.visible_groups.size()) return;
    layout.hit_boxes.clear();
    layout.hit_boxes.reserve(layout.visible_groups.size());
    for (const Group& g : layout.visible_groups) {
        const Event& e = tl.events[g.first];
        const float x1 = plot.x_of(g.span ? g.start : e.at);
        const float x2 = g.span ? std::max(plot.x_of(g.end), x1 + 3) : x1;
        layout.hit_boxes.push_back({x1, x2, std::uint32_t(e.lane), g.span});
    }
}

std::optional<Group> group_at(const Timeline& tl, const Plot& plot, MarkLayout& layout, const MarkScene& scene,
                              ImVec2 m) {
    make_hit_boxes(tl, plot, layout);
    std::optional<std::size_t> hit;
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t k = 0; k < layout.hit_boxes.size(); ++k) {
        const HitBox& b = layout.hit_boxes[k];
        const Rect& rect = scene.lane_rects[b.lane];
        if (!b.span) {
            const float dx = std::fabs(m.x - b.x1);
            if (dx <= 5 && std::fabs(m.y - rect.centre().y) <= tl.style.lane_height / 2 && dx < best) {
                best = dx;
                hit = k;
            }
            continue;
        }
        if (m.y >= rect.min.y + scene.inset && m.y <= rect.max.y - scene.inset && m.x >= b.x1 - 1.5f &&
            m.x <= b.x2 + 1.5f && 0 < best) {
            best = 0;
            hit = k;
        }
    }
    if (!hit) return std::nullopt;
    return layout.visible_groups[*hit];
}

// The selected event's marks outlined: a ring round an instant, a frame round a span.
void outline_selected(const Painter& p, const theme::Colours& c, const Timeline& tl, const Plot& plot,
                      const MarkLayout& layout, const MarkScene& scene) {
    const Window& win = tl.window;
    for (const Group& g : layout.selected_groups) {
        const Event& e = tl.events[g.first];
        const Rect& rect = scene.lane_rects[e.lane];
        if (!g.span) {
            if (e.at >= win.start && e.at <= win.end) p.circle_stroke({plot.x_of(e.at), rect.centre().y}, 7.5f, {1, c.text});
            continue;
        }
        if (g.start > win.end || g.end < win.start || g.end <= g.start) continue;
        const float x1 = std::max(plot.x_of(g.start), plot.left);
        const float x2 = std::min(plot.x_of(g.end), plot.right);
        p.rect_stroke(Rect({x1, rect.min.y + scene.inset}, {std::max(x1 + 0.8f, x2), rect.max.y - scene.inset}), 0,
                      {1, c.text});
    }
}

// The hovered event with its first tooltip, and the click on it.
void report_hit(const Timeline& tl, const Group& hit, TimelineResponse& out) {
    const Response& r = out.response;
    out.hovered = tl.events[hit.first].id;
    for (std::size_t i = hit.first; i <= hit.last; ++i)
        if (tl.events[i].tooltip && !tl.events[i].tooltip->empty()) {
            chrome::tooltip(r, *tl.events[i].tooltip, tl.tooltip);
            break;
        }
    if (r.clicked_or_activated()) out.clicked = out.hovered;
}

// Over the lanes, Ctrl with the wheel zooms (a notch is a factor of 1.25); the horizontal wheel,
// or Shift with the wheel, pans by 50 points a notch. The window after it, when it moved.
std::optional<Window> wheel_window(const Timeline& tl, const Plot& plot, const MarkLayout& layout, ImVec2 m) {
    if (m.x < plot.left || m.x > plot.right || m.y < plot.lanes_top || m.y > plot.lanes_bottom) return std::nullopt;
    const ImGuiIO& io = ImGui::GetIO();
    const double zoom = io.KeyCtrl && io.MouseWheel != 0 ? std::pow(1.25, double(io.MouseWheel)) : 1.0;
    const float dx = io.MouseWheelH != 0          ? io.MouseWheelH * 50
                     : io.KeyShift && !io.KeyCtrl ? io.MouseWheel * 50
                                                  : 0.0f;
    if (zoom == 1 && dx == 0) return std::nullopt;
    const Window& win = tl.window;
    const Time extent = layout.data_hi >= layout.data_lo ? layout.data_hi - layout.data_lo : 0;
    const Window next = zoom_pan(win, (m.x - plot.left) / std::max(plot.width, 1.19e-7f), zoom,
                                 double(dx) / std::max(plot.width, 1.0f), extent);
    if (next.start == win.start && next.end == win.end && next.live == win.live) return std::nullopt;
    return next;
}

TimelineResponse show_timeline(Ui& ui, const Timeline& tl, ImGuiID id, std::optional<std::uint64_t> revision) {
    const TimelineStyle& st = tl.style;
    const float height = st.lane_height * float(tl.lanes.size()) + st.top_margin + st.axis_height;
    TimelineResponse out;
    out.response = ui.allocate({ui.available_width(), height}, Sense::Click);
    const Response& r = out.response;
    if (!r.visible) return out;
    const theme::Colours& c = ui.colours();
    const Painter p = ui.painter().with_clip(r.rect.intersect(ui.clip_rect()));
    const Plot plot = plot_of(tl, r.rect);
    if (st.axis_over_lanes) {
        paint_lanes(ui, p, tl, plot);
        paint_grid(ui, p, tl, plot);
    } else {
        paint_grid(ui, p, tl, plot);
        paint_lanes(ui, p, tl, plot);
    }

    const MarkScene scene = mark_scene(c, tl, plot);
    MarkLayout fresh;
    MarkLayout& layout = marks_of(ui, tl, plot, id, revision, fresh);
    // Every primitive below shares the plot's clip rectangle: set it once, not per primitive.
    ImDrawList* list = p.draw_list();
    list->PushClipRect(p.clip_rect().min, p.clip_rect().max, false);
    draw_marks(p, list, tl, layout, &layout != &fresh, scene);
    const ImVec2 m = ImGui::GetIO().MousePos;
    const bool hit_testing = r.hovered && ImGui::IsMousePosValid(&m);
    const std::optional<Group> hit = hit_testing ? group_at(tl, plot, layout, scene, m) : std::nullopt;
    outline_selected(p, c, tl, plot, layout, scene);
    list->PopClipRect();

    if (!hit_testing) return out;
    if (hit) report_hit(tl, *hit, out);
    if (tl.interactive) out.window = wheel_window(tl, plot, layout, m);
    return out;
}

}  // namespace

Response legend_item(Ui& ui, const Marker& marker, std::string_view label) {
    const theme::Colours& c = ui.colours();
    const GalleyRef g = ui.fonts().layout(TextJob::simple(label, legend_font, {}));
    const Response r = ui.allocate({g->size.x + 14, 16}, Sense::Hover);
    if (!r.visible) return r;
    const Painter p = ui.painter();
    const ImVec2 centre{r.rect.min.x + 5, r.rect.centre().y};
    const Palette pal = palette(c, marker.style);
    if (marker.span || marker.kind == MarkKind::Bar) paint_bar(p, Rect::from_centre_size(centre, {10, 8}), 2, pal);
    else switch (marker.kind) {
        case MarkKind::Tick: p.rect_filled(Rect::from_centre_size(centre, {3, 8}), 2, pal.colour); break;
        case MarkKind::Circle: p.circle_stroke(centre, 3.25f, {1.5f, pal.colour}); break;
        case MarkKind::Dot: p.circle_filled(centre, 4, pal.colour); break;
        case MarkKind::Diamond: {
            const ImVec2 pts[4] = {{centre.x, centre.y - 4.5f}, {centre.x + 4.5f, centre.y}, {centre.x, centre.y + 4.5f},
                                   {centre.x - 4.5f, centre.y}};
            p.convex_polygon(pts, pal.colour.multiply(0.25f), {1.5f, pal.colour});
            break;
        }
        case MarkKind::Bar: break;
        }
    p.galley_in({r.rect.min.x + 14, r.rect.centre().y - g->size.y / 2}, *g, c.text_muted);
    return r;
}

}  // namespace tessel_ui::widgets::timeline
