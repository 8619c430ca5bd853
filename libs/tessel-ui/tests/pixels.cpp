// Reads back, from a frame drawn by the real OpenGL renderer (under Xvfb with Mesa), the pixels
// whose sharpness a screenshot shows: the status bar's top line and the tab band's bottom line
// on one pixel row in the theme's colour, the active tab's underline in one colour along its
// length, and all four sides of a focus ring around a button whose child area holds exactly the
// button; and, for a focus ring and a field frame placed half a point off the pixel grid (as a
// widget centred in a bar of odd height is), the rows across their top and bottom edges: whole
// rows in the line's colour, none half-way between it and the colours either side. Both themes.
// Exits non-zero with a line on stderr for every pixel that is off.
//   tessel_ui_pixels
#include <tessel_ui/chrome/statusbar.hpp>
#include <tessel_ui/chrome/tabs.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/runner.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/field_frame.hpp>
#include <tessel_ui/widgets/focus_ring.hpp>
#include <tessel_ui/widgets/icon_button.hpp>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
namespace theme = tessel_ui::theme;
namespace tabs = chrome::tabs;
namespace sb = chrome::statusbar;

// Where things are drawn, in points, on whole pixels.
const Rect tab_band({16, 16}, {616, 52});  // the strip is 36 points tall
const Rect status_band({0, 100}, {616, 126});
const Rect button_rect({100, 200}, {128, 228});
// Half a point off the grid, vertically.
const Rect loose_ring_rect({200, 200.5f}, {228, 228.5f});
const Rect loose_field_rect({300, 190.5f}, {440, 220.5f});
constexpr float window_width = 640, window_height = 260;
constexpr int frames_per_theme = 6;  // focus moves, fonts and layouts settle

struct Picture {
    int width = 0, height = 0;
    float scale = 1;  // pixels per point
    std::vector<unsigned char> rgba;  // bottom-up, as OpenGL reads it

    Colour at_pixel(int x, int y) const {
        const unsigned char* px = &rgba[(std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 4];
        return Colour{px[0], px[1], px[2], 255};
    }
    int px(float points) const { return int(points * scale); }
};

Picture read_picture(float scale) {
    Picture p;
    p.scale = scale;
    glfwGetFramebufferSize(glfwGetCurrentContext(), &p.width, &p.height);
    p.rgba.resize(std::size_t(p.width) * std::size_t(p.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    return p;
}

std::string hex(Colour c) {
    char s[8];
    std::snprintf(s, sizeof s, "#%02x%02x%02x", c.r, c.g, c.b);
    return s;
}

class Checks {
public:
    explicit Checks(const char* theme_name) : theme_(theme_name) {}
    void expect(bool ok, const std::string& what) {
        if (ok) return;
        std::fprintf(stderr, "pixels: %s theme: %s\n", theme_, what.c_str());
        failed_ = true;
    }
    bool failed() const { return failed_; }

private:
    const char* theme_;
    bool failed_ = false;
};

// The row holds `want` at every pixel of [x0, x1).
void expect_row(Checks& checks, const Picture& p, int y, int x0, int x1, Colour want, const char* what) {
    int off = 0;
    Colour first{};
    for (int x = x0; x < x1; ++x)
        if (p.at_pixel(x, y) != want && off++ == 0) first = p.at_pixel(x, y);
    checks.expect(off == 0, std::string(what) + ": " + std::to_string(off) + " of " + std::to_string(x1 - x0) +
                                " pixels of row " + std::to_string(y) + " are not " + hex(want) + " (one is " +
                                hex(first) + ")");
}

// A line of one pixel row: the row in its colour, the rows either side not.
void expect_line(Checks& checks, const Picture& p, int y, int x0, int x1, Colour want, const char* what) {
    expect_row(checks, p, y, x0, x1, want, what);
    for (int side : {y - 1, y + 1})
        checks.expect(p.at_pixel((x0 + x1) / 2, side) != want,
                      std::string(what) + ": row " + std::to_string(side) + " is also " + hex(want));
}

// The pixels of column `x` over rows [y0, y1]: every one is `outside`, `inside` or `line`, none a
// blend of them, and exactly `rows` are `line`.
void expect_edge(Checks& checks, const Picture& p, int x, int y0, int y1, Colour outside, Colour inside, Colour line,
                 int rows, const std::string& what) {
    int lines = 0;
    for (int y = y0; y <= y1; ++y) {
        const Colour px = p.at_pixel(x, y);
        if (px == line) ++lines;
        else
            checks.expect(px == outside || px == inside, what + ": row " + std::to_string(y) + " is " + hex(px) +
                                                             ", between " + hex(line) + " and the colours beside it");
    }
    checks.expect(lines == rows, what + ": " + std::to_string(lines) + " rows in " + hex(line) + ", not " +
                                     std::to_string(rows));
}

void check_loose_edges(const Picture& p, const theme::Colours& c, Checks& checks) {
    // The ring lies 1 to 3 points outside its rectangle; panel on both sides of it.
    const Rect ring = loose_ring_rect.expand(3);
    const int rx = p.px(ring.centre().x);
    expect_edge(checks, p, rx, p.px(ring.min.y) - 2, p.px(ring.min.y + 4), c.panel, c.panel, c.accent, p.px(2),
                "focus ring top off the grid");
    expect_edge(checks, p, rx, p.px(ring.max.y - 4), p.px(ring.max.y) + 2, c.panel, c.panel, c.accent, p.px(2),
                "focus ring bottom off the grid");
    const Rect& f = loose_field_rect;
    const int fx = p.px(f.centre().x);
    expect_edge(checks, p, fx, p.px(f.min.y) - 2, p.px(f.min.y) + 3, c.panel, c.field, c.field_border, p.px(1),
                "field top off the grid");
    expect_edge(checks, p, fx, p.px(f.max.y) - 3, p.px(f.max.y) + 2, c.panel, c.field, c.field_border, p.px(1),
                "field bottom off the grid");
}

void check(const Picture& p, const theme::Colours& c, Checks& checks, Colour tab_colour, float underline_width) {
    const int right = p.px(tab_band.max.x);
    expect_line(checks, p, p.px(status_band.min.y), 0, right, c.sunken, "status bar top line");
    // The tab band's bottom line, left of the tabs' underline and right of the last tab.
    expect_line(checks, p, p.px(tab_band.max.y) - 1, p.px(tab_band.max.x) - 40, right, c.border, "tab band bottom line");
    // The underline: two rows above the band's line, one colour from end to end (the top row's
    // rounded ends aside).
    const int bottom_row = p.px(tab_band.max.y) - 2;
    int first = -1, last = -1;
    for (int x = p.px(tab_band.min.x); x < right; ++x)
        if (p.at_pixel(x, bottom_row) == tab_colour) {
            if (first < 0) first = x;
            last = x;
        }
    checks.expect(first >= 0 && float(last + 1 - first) >= underline_width * p.scale - 1,
                  "the underline's bottom row in " + hex(tab_colour) + " spans " + std::to_string(last + 1 - first) +
                      " pixels, not " + std::to_string(int(underline_width * p.scale)));
    if (first >= 0) {
        expect_row(checks, p, bottom_row, first, last + 1, tab_colour, "underline bottom row");
        expect_row(checks, p, bottom_row - 1, first + p.px(2), last + 1 - p.px(2), tab_colour,
                   "underline top row");
    }
    // The focus ring: 2 points wide, 1 point outside the button, whole on all four sides.
    const Rect ring = button_rect.expand(3);
    const int mx = p.px(button_rect.centre().x), my = p.px(button_rect.centre().y);
    for (int k = 0; k < p.px(2); ++k) {
        checks.expect(p.at_pixel(mx, p.px(ring.min.y) + k) == c.accent, "focus ring top side");
        checks.expect(p.at_pixel(mx, p.px(ring.max.y) - 1 - k) == c.accent, "focus ring bottom side");
        checks.expect(p.at_pixel(p.px(ring.min.x) + k, my) == c.accent, "focus ring left side");
        checks.expect(p.at_pixel(p.px(ring.max.x) - 1 - k, my) == c.accent, "focus ring right side");
    }
    checks.expect(p.at_pixel(mx, p.px(button_rect.min.y) - 1) != c.accent, "focus ring touches the button");
    check_loose_edges(p, c, checks);
}

tabs::Tab make_tab(std::string title, std::uint32_t colour) {
    tabs::Tab t;
    t.icon = std::string(icons::table);
    t.title = title;
    t.subtitle = "Line 3";
    t.id = std::hash<std::string>{}(title);
    t.dot = tabs::TabDot::None;
    t.colour = Colour::rgb(colour);
    return t;
}

struct Verdict {
    bool done = false;
    bool failed = false;
};

class PixelsApp final : public App {
public:
    PixelsApp(Context& ctx, Verdict& verdict) : verdict_(verdict) {
        theme::install(ctx, true);
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouse;
    }

    void update(Context& ctx) override {
        const theme::Colours& c = ctx.colours();
        ctx.memory().put(Id::global("tessel-ui-focus-visible"), true);
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize(ImGui::GetMainViewport()->Size);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, c.panel.to_imgui());
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
        ImGui::Begin("pixels", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        Ui root(ctx);
        root.child(tab_band, [&](Ui& ui) {
            tabs::TabStrip strip;
            strip.tabs = open_;
            strip.active = 0;
            tabs::show(ui, strip);
        });
        root.child(status_band, [&](Ui& ui) {
            std::vector<sb::StatusItem> items(2);
            items[0].kind = sb::Status{true, true};
            items[0].text = "Connected";
            items[1].kind = sb::Spacer{};
            sb::show(ui, items);
        });
        root.child(button_rect, [&](Ui& ui) {
            const Response r = widgets::icon_button(ui, icons::settings, "Settings", 28);
            if (frame_ == 0) ui.request_focus(r);
        });
        root.child(loose_ring_rect, [&](Ui& ui) { widgets::focus_ring(ui.painter(), loose_ring_rect, 6, c.accent); });
        root.child(loose_field_rect, [&](Ui& ui) {
            widgets::ShapeSlot slot(ui);
            widgets::field_frame(ui, slot, loose_field_rect, c, false, false);
        });
        ImGui::End();
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor();
        ctx.request_repaint();
    }

    void painted(Context& ctx) override {
        if (++frame_ < frames_per_theme) return;
        const bool dark = ctx.colours().dark;
        Checks checks(dark ? "dark" : "light");
        const float underline = tabs::tab_width(ctx.fonts(), open_[0], 300) - 12;
        check(read_picture(ctx.viewport().pixels_per_point), ctx.colours(), checks, open_[0].colour, underline);
        verdict_.failed = verdict_.failed || checks.failed();
        frame_ = 0;
        if (dark) {
            ctx.set_dark(false);
            return;
        }
        verdict_.done = true;
        glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
    }

private:
    Verdict& verdict_;
    std::vector<tabs::Tab> open_{make_tab("Holding registers", 0x4fa25a), make_tab("Notes", 0x8b6fe0)};
    int frame_ = 0;
};

}  // namespace

int main() {
    WindowOptions options;
    options.title = "tessel-ui pixels";
    options.class_name = "tessel-ui-pixels";
    options.inner_width = window_width;
    options.inner_height = window_height;
    Verdict verdict;
    auto status = run_window(options, [&](Context& ctx) { return std::make_unique<PixelsApp>(ctx, verdict); });
    if (!status) {
        std::fprintf(stderr, "pixels: %s\n", status.error().c_str());
        return 1;
    }
    if (!verdict.done) std::fprintf(stderr, "pixels: the window closed before both themes were read\n");
    if (!verdict.done || verdict.failed) return 1;
    std::printf("pixels: lines, underline and focus ring as drawn in both themes\n");
    return 0;
}
