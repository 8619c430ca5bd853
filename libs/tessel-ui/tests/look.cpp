// Renders both themes' colour tables, the font families, every icon the program draws and the popup
// frames into a PNG through the real window runner (under Xvfb with Mesa), so the look can be checked
// by eye. Fails when an icon has no glyph or when the colours read back from the framebuffer are not
// the table's.
//   tessel_ui_look <output.png>
#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/runner.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
namespace theme = tessel_ui::theme;

struct Swatch {
    const char* name;
    Colour theme::Colours::*field;
};
const Swatch swatches[] = {
    {"panel", &theme::Colours::panel}, {"surface", &theme::Colours::surface}, {"popup", &theme::Colours::popup},
    {"sunken", &theme::Colours::sunken}, {"border", &theme::Colours::border}, {"divider", &theme::Colours::divider},
    {"hover", &theme::Colours::hover}, {"faint", &theme::Colours::faint}, {"selection", &theme::Colours::selection},
    {"selection_soft", &theme::Colours::selection_soft}, {"field", &theme::Colours::field},
    {"field_border", &theme::Colours::field_border}, {"text", &theme::Colours::text},
    {"text_secondary", &theme::Colours::text_secondary}, {"text_muted", &theme::Colours::text_muted},
    {"accent", &theme::Colours::accent}, {"accent_hover", &theme::Colours::accent_hover},
    {"link", &theme::Colours::link}, {"on_accent", &theme::Colours::on_accent}, {"good", &theme::Colours::good},
    {"warn", &theme::Colours::warn}, {"bad", &theme::Colours::bad}, {"code_key", &theme::Colours::code_key},
    {"code_string", &theme::Colours::code_string}, {"code_number", &theme::Colours::code_number},
    {"code_keyword", &theme::Colours::code_keyword}, {"code_function", &theme::Colours::code_function},
    {"code_punctuation", &theme::Colours::code_punctuation}, {"code_comment", &theme::Colours::code_comment},
    {"series_1", &theme::Colours::series_1}, {"series_2", &theme::Colours::series_2},
    {"series_3", &theme::Colours::series_3}, {"series_4", &theme::Colours::series_4},
    {"overlay", &theme::Colours::overlay},
};

constexpr float half_width = 760;
constexpr float swatch_w = 84, swatch_h = 34, swatch_step_x = 92, swatch_step_y = 52;
constexpr int columns = 8;

Rect swatch_rect(int index, float left) {
    const float x = left + 16 + float(index % columns) * swatch_step_x;
    const float y = 44 + float(index / columns) * swatch_step_y;
    return Rect::from_min_size({x, y}, {swatch_w, swatch_h});
}

void paint_theme(const Painter& p, const theme::Colours& c, float left, const char* title) {
    p.rect_filled(Rect({left, 0}, {left + half_width, 1200}), 0, c.panel);
    p.text({left + 16, 12}, theme::semibold(15), c.text, title);
    for (int i = 0; i < int(std::size(swatches)); ++i) {
        const Rect r = swatch_rect(i, left);
        p.rect(r, 4, c.*swatches[i].field, {1, c.border});
        p.text({r.min.x, r.max.y + 2}, FontId::proportional(10.5f), c.text_muted, swatches[i].name);
    }
    float y = 44 + 5 * swatch_step_y + 8;
    const std::string sample = "Holding registers 40001–40010 · 12.5 ms → ≤ µs … ";
    const std::string icons_inline = std::string(icons::check) + " " + std::string(icons::plug) + " saved";
    struct Line {
        const char* label;
        FontId font;
        bool italic;
    };
    const Line lines[] = {
        {"proportional 13", FontId::proportional(13), false},
        {"inter-medium 13", theme::medium(13), false},
        {"inter-semibold 13", theme::semibold(13), false},
        {"proportional italic 12", FontId::proportional(12), true},
        {"monospace 12.5", FontId::monospace(12.5f), false},
        {"mono-medium 12.5", theme::mono_medium(12.5f), false},
    };
    for (const Line& line : lines) {
        TextJob job;
        job.append(line.label, 0, TextFormat::simple(FontId::proportional(10.5f), c.text_muted));
        TextFormat f = TextFormat::simple(line.font, c.text);
        f.italics = line.italic;
        job.append(sample + icons_inline, 12, f);
        p.galley({left + 16, y}, *p.fonts().layout(job), c.text);
        y += 24;
    }
    // Every icon, in "icons" 16.
    y += 6;
    int n = 0;
    for (char32_t cp : icons::used_code_points) {
        std::string glyph;
        glyph += char(0xE0 | (cp >> 12));
        glyph += char(0x80 | ((cp >> 6) & 0x3F));
        glyph += char(0x80 | (cp & 0x3F));
        const ImVec2 centre(left + 28 + float(n % 24) * 29, y + 12 + float(n / 24) * 28);
        p.glyph(centre, 16, glyph, c.text_secondary);
        ++n;
    }
    y += 12 + 5 * 28 + 12;
    // The two popup frames with their shadows.
    const chrome::Frame tip = chrome::tooltip_frame(c);
    const Rect tip_rect({left + 40, y}, {left + 230, y + 27.4f});
    tip.paint(p, tip_rect);
    TextJob tip_job;
    tip_job.append("Close tab", 0, TextFormat::simple(FontId::proportional(12), c.text));
    tip_job.append("Ctrl+W", 8, TextFormat::simple(FontId::proportional(12), c.text_muted));
    p.galley(tip.content_min(tip_rect), *p.fonts().layout(tip_job), c.text);
    const chrome::Frame menu = chrome::menu_frame(c);
    const Rect menu_rect({left + 300, y}, {left + 520, y + 100});
    menu.paint(p, menu_rect);
    const ImVec2 at = menu.content_min(menu_rect);
    p.rect_filled(Rect::from_min_size(at, {210, 28}), 6, c.hover);
    p.glyph({at.x + 16, at.y + 14}, 14, icons::refresh_cw, c.text);
    p.text({at.x + 32, at.y + 6}, FontId::proportional(13), c.text, "Reconnect");
    p.text({at.x + 32, at.y + 34}, FontId::proportional(13), c.bad, "Delete connection");
}

struct Verdict {
    bool painted = false;
    bool failed = false;
    std::vector<char32_t> missing;  // icon code points without a glyph
};

class LookApp final : public App {
public:
    LookApp(Context& ctx, std::string out, Verdict& verdict) : out_(std::move(out)), verdict_(verdict) {
        theme::install(ctx, true);
    }

    void update(Context& ctx) override {
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(vp->Pos);
        ImGui::SetNextWindowSize(vp->Size);
        ImGui::Begin("look", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        const Painter p(ImGui::GetWindowDrawList(), ctx, ctx.screen_rect());
        paint_theme(p, theme::DARK, 0, "Dark");
        paint_theme(p, theme::LIGHT, half_width, "Light");
        ImGui::End();
        if (++frames_ == 4)
            for (char32_t cp : icons::used_code_points)
                if (!ctx.fonts().has_glyph(theme::icons(16), cp)) verdict_.missing.push_back(cp);
        if (frames_ < 4) ctx.request_repaint();
    }

    void painted(Context& ctx) override {
        if (frames_ != 4 || verdict_.painted) return;
        verdict_.painted = true;
        int w = 0, h = 0;
        glfwGetFramebufferSize(glfwGetCurrentContext(), &w, &h);
        std::vector<unsigned char> pixels(std::size_t(w) * std::size_t(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        auto at = [&](ImVec2 p) {
            const float s = ctx.viewport().pixels_per_point;
            const int x = int(p.x * s), y = h - 1 - int(p.y * s);
            const unsigned char* px = &pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            return Colour{px[0], px[1], px[2], 255};
        };
        for (const auto& [c, left] : {std::pair{&theme::DARK, 0.0f}, std::pair{&theme::LIGHT, half_width}})
            for (int i = 0; i < int(std::size(swatches)); ++i) {
                const Colour want = c->*swatches[i].field;
                if (!want.opaque()) continue;
                const Colour got = at(swatch_rect(i, left).centre());
                if (got != want) {
                    std::fprintf(stderr, "look: %s of the %s theme reads back as #%02x%02x%02x\n", swatches[i].name,
                                 c->dark ? "dark" : "light", got.r, got.g, got.b);
                    verdict_.failed = true;
                }
            }
        // Flip rows: OpenGL reads bottom-up, PNG is top-down.
        std::vector<unsigned char> flipped(pixels.size());
        for (int y = 0; y < h; ++y)
            std::copy_n(&pixels[std::size_t(h - 1 - y) * std::size_t(w) * 4], std::size_t(w) * 4,
                        &flipped[std::size_t(y) * std::size_t(w) * 4]);
        if (!stbi_write_png(out_.c_str(), w, h, 4, flipped.data(), w * 4)) {
            std::fprintf(stderr, "look: %s could not be written\n", out_.c_str());
            verdict_.failed = true;
        }
        glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
    }

private:
    std::string out_;
    Verdict& verdict_;
    int frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessel_ui_look <output.png>\n");
        return 2;
    }
    Verdict verdict;
    WindowOptions options;
    options.title = "tessel-ui look";
    options.class_name = "tessel-ui-look";
    options.inner_width = 2 * half_width;
    options.inner_height = 760;
    auto status = run_window(options, [&](Context& ctx) { return std::make_unique<LookApp>(ctx, argv[1], verdict); });
    if (!status) {
        std::fprintf(stderr, "look: %s\n", status.error().c_str());
        return 1;
    }
    for (char32_t cp : verdict.missing) std::fprintf(stderr, "look: no glyph for U+%04X\n", unsigned(cp));
    if (!verdict.painted) std::fprintf(stderr, "look: the window closed before the picture was taken\n");
    if (!verdict.painted || verdict.failed || !verdict.missing.empty()) return 1;
    std::printf("look: %s\n", argv[1]);
    return 0;
}
