#include <tessel_ui_testing/harness.hpp>

#include <tessel_ui/font_builder.hpp>
#include <tessel_ui/frame_loop.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/modal.hpp>
#include <tessel_ui_testing/atlas_cache.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <map>
#include <utility>

namespace tessel_ui::testing {
namespace {

// The sizes the widgets and views draw each family at.
struct FamilySizes {
    FontFamily family;
    std::initializer_list<float> sizes;  // an aggregate member: the list lives as long as the table
};
const FamilySizes widget_font_sizes[] = {
    {FontFamily::Proportional, {10.5f, 11, 12, 12.5f, 13, 15}},
    {FontFamily::InterMedium, {10.5f, 11, 12, 13}},
    {FontFamily::InterSemibold, {7.5f, 9, 11, 12, 13, 14, 15, 22}},
    {FontFamily::Monospace, {10.5f, 11, 11.5f, 12, 12.5f, 13}},
    {FontFamily::MonoMedium, {10, 10.5f, 11.5f, 12, 12.5f, 13, 14, 15}},
    {FontFamily::Icons, {10, 12, 13, 14, 16, 20}},
    {FontFamily::ProportionalItalic, {12}},
    {FontFamily::MonospaceItalic, {12.5f}},
};

}  // namespace


class Harness::Textures final : public TextureLoader {
public:
    ImTextureID load(std::string_view name, int width, int height, std::span<const std::uint8_t> rgba,
                     const TextureOptions& options) override {
        LoadedTexture t;
        t.name = std::string(name);
        t.width = width;
        t.height = height;
        t.rgba.assign(rgba.begin(), rgba.end());
        t.options = options;
        t.id = reinterpret_cast<ImTextureID>(std::uintptr_t(1000 + loads.size()));
        loads.push_back(t);
        return t.id;
    }
    std::vector<LoadedTexture> loads;
};

Harness::Harness(HarnessOptions options)
    : options_(options),
      now_(RepaintScheduler::Clock::time_point{} + std::chrono::hours(1)),
      scheduler_(nullptr, [this] { return now_; }) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = options_.display;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // As the application's OpenGL 3 renderer does: draw lists past 65,536 vertices go on in new
    // commands with a vertex offset instead of running out of 16-bit indices.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    set_key_map(io);
    textures_ = std::make_unique<Textures>();
    ctx_ = std::make_unique<Context>(scheduler_, imgui_, *textures_);
    ctx_->record_items(true);
    ctx_->set_viewport({options_.display.x, options_.display.y, false, options_.pixels_per_point});
    // Every harness builds the same atlases: built once, they come from the build folder's cache.
    set_font_builder(caching_font_builder());
    if (options_.install_theme) theme::install(*ctx_, options_.dark);
    // ImGui finds the window under the pointer among the windows of the frame before, so a first
    // frame makes the root window exist (and builds the font atlas). It asks for the sizes the
    // widgets draw at and every glyph, so that tests may measure text between frames and get each
    // size's own metrics (the program adds a size or glyph when a frame first draws it).
    frame([this](Ui& ui) {
        if (!options_.install_theme || !options_.warm_fonts) return;
        ui.fonts().need_every_glyph();
        for (const auto& [family, sizes] : widget_font_sizes)
            for (float size : sizes) ui.fonts().font(FontId{size, family});
    });
    if (previous) ImGui::SetCurrentContext(previous);
}

Harness::~Harness() {
    ImGui::SetCurrentContext(imgui_);
    ctx_.reset();
    ImGui::DestroyContext(imgui_);
}

void Harness::run(const std::function<void(Context&)>& update) {
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    const ViewportInfo viewport{options_.display.x, options_.display.y, false, options_.pixels_per_point};
    ctx_->prepare_frame(viewport);
    if (!io.Fonts->IsBuilt()) {  // no theme installed: ImGui's own font
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    }
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(std::uintptr_t(1)));
    ctx_->keys().set(std::move(pending_keys_));
    pending_keys_.clear();
    now_ += std::chrono::duration_cast<RepaintScheduler::Clock::duration>(std::chrono::duration<double>(next_delta_));
    scheduler_.frame_started(now_);  // as the runner's loop does before each frame
    last_passes_ = 0;
    run_frame_passes(
        *ctx_, viewport,
        [&] {
            io.DeltaTime = float(next_delta_);
            std::memset(io.NavInputs, 0, sizeof io.NavInputs);  // as the GLFW back end does each frame
            io.DisplaySize = options_.display;
            io.DisplayFramebufferScale = ImVec2(options_.pixels_per_point, options_.pixels_per_point);
        },
        [&](Context& c) {
            ++last_passes_;
            update(c);
            io.MouseWheel = 0;  // scrolled in the pass's NewFrame; a pass laid out again scrolls no further
        },
        [&] { io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(std::uintptr_t(1))); });
    next_delta_ = 1.0 / 60;
    last_items_ = ctx_->items();
    for (Key k : release_next_) io.KeysDown[int(k)] = false;
    if (!release_next_.empty()) io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
    release_next_.clear();
}

int Harness::idle(const std::function<void()>& run_frame, int limit) {
    int frames = 0;
    for (; frames < limit; ++frames) {
        const auto budget = scheduler_.sleep_budget(now_);
        if (!budget || *budget > RepaintScheduler::Clock::duration::zero()) break;
        run_frame();
    }
    return frames;
}

int Harness::idle(const std::function<void(Ui&)>& body, int limit) {
    return idle([&] { frame(body); }, limit);
}

void Harness::frame_raw(const std::function<void(Context&)>& update) { run(update); }

void Harness::frame(const std::function<void(Ui&)>& body) {
    run([&](Context& c) {
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(vp->Pos);
        ImGui::SetNextWindowSize(vp->Size);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, c.colours().panel.to_imgui());
        ImGui::Begin("harness-root", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoBringToFrontOnFocus);
        Ui ui(c);
        body(ui);
        ImGui::End();
        ImGui::PopStyleColor();
        ImGui::PopStyleVar(3);
    });
}

void Harness::move_mouse(ImVec2 position) {
    ImGui::SetCurrentContext(imgui_);
    ImGui::GetIO().MousePos = position;
}

void Harness::wheel(float notches) {
    ImGui::SetCurrentContext(imgui_);
    ImGui::GetIO().MouseWheel += notches;
}

void Harness::mouse_down(int button) {
    ImGui::SetCurrentContext(imgui_);
    ImGui::GetIO().MouseDown[button] = true;
}

void Harness::mouse_up(int button) {
    ImGui::SetCurrentContext(imgui_);
    ImGui::GetIO().MouseDown[button] = false;
}

void Harness::press_key(Key key, Mods mods) {
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[int(key)] = true;
    io.KeyCtrl = (mods & mods::ctrl) != 0;
    io.KeyShift = (mods & mods::shift) != 0;
    io.KeyAlt = (mods & mods::alt) != 0;
    io.KeySuper = (mods & mods::super) != 0;
    pending_keys_.push_back({key, mods, true, false, false});
    release_next_.push_back(key);
}

void Harness::type_text(std::string_view text) {
    ImGui::SetCurrentContext(imgui_);
    ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str());
}

void Harness::click(ImVec2 position, const std::function<void(Ui&)>& body, int button) {
    click(position, [&] { frame(body); }, button);
}

void Harness::click(ImVec2 position, const std::function<void()>& run_frame, int button) {
    move_mouse(position);
    run_frame();
    mouse_down(button);
    run_frame();
    mouse_up(button);
    run_frame();
}

bool Harness::click_item(std::string_view id, const std::function<void()>& run_frame, int button) {
    run_frame();
    if (!item(id)) return false;
    click(rect(id).centre(), run_frame, button);
    return true;
}

std::optional<Response> Harness::item(std::string_view id) const {
    for (const RecordedItem& i : last_items_)
        if (i.id == id) return i.response;
    return std::nullopt;
}

Rect Harness::rect(std::string_view id) const {
    auto i = item(id);
    return i ? i->rect : Rect{};
}

const std::vector<LoadedTexture>& Harness::textures() const { return textures_->loads; }

const ImDrawData* Harness::draw_data() const {
    ImGui::SetCurrentContext(imgui_);
    return ImGui::GetDrawData();
}

namespace {

// One painted glyph: where its quad starts, the top of the line box it was laid out in, and what it is.
struct PaintedGlyph {
    float x = 0;
    float line_top = 0;
    unsigned code_point = 0;
};

// The glyphs of the last frame whose top-left corner lies inside `area`, in draw order.
std::vector<PaintedGlyph> glyphs_in(const Fonts& fonts, const Rect& area) {
    // A glyph's quad starts at its top-left corner with the glyph's first texture corner, and lies
    // the glyph's own offset below the top of its line.
    struct Known {
        unsigned code_point;
        float offset;
    };
    std::map<std::pair<float, float>, Known> by_corner;
    const float global_scale = ImGui::GetIO().FontGlobalScale;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
        for (const ImFontGlyph& g : font->Glyphs)
            if (g.Visible)
                by_corner.emplace(std::pair{g.U0, g.V0},
                                  Known{unsigned(fonts.code_point_of(*font, g)), g.Y0 * font->Scale * global_scale});
    std::vector<PaintedGlyph> glyphs;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; data && i < data->CmdListsCount; ++i)
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
            if (v.pos.x < area.min.x || v.pos.x > area.max.x || v.pos.y < area.min.y || v.pos.y > area.max.y) continue;
            const auto found = by_corner.find({v.uv.x, v.uv.y});
            if (found != by_corner.end()) glyphs.push_back({v.pos.x, v.pos.y - found->second.offset, found->second.code_point});
        }
    return glyphs;
}

std::string left_to_right(std::vector<PaintedGlyph> glyphs) {
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    std::string text;
    char utf8[5];
    for (const PaintedGlyph& g : glyphs) text += ImTextCharToUtf8(utf8, g.code_point);
    return text;
}

}  // namespace

std::string Harness::text_in(const Rect& area) const {
    ImGui::SetCurrentContext(imgui_);
    return left_to_right(glyphs_in(ctx_->fonts(), area));
}

std::vector<std::string> Harness::text_lines_in(const Rect& area) const {
    ImGui::SetCurrentContext(imgui_);
    // Texts centred on one row in different sizes start their line boxes a few points apart; the
    // lines of a paragraph lie a line height (11 points or more) apart.
    constexpr float same_line = 5;
    std::vector<PaintedGlyph> glyphs = glyphs_in(ctx_->fonts(), area);
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.line_top < b.line_top; });
    std::vector<std::string> lines;
    std::size_t first = 0;
    for (std::size_t i = 1; i <= glyphs.size(); ++i) {
        if (i < glyphs.size() && glyphs[i].line_top - glyphs[first].line_top <= same_line) continue;
        if (i > first) lines.push_back(left_to_right({glyphs.begin() + std::ptrdiff_t(first), glyphs.begin() + std::ptrdiff_t(i)}));
        first = i;
    }
    return lines;
}

void modal_over(Ui& ui) {
    widgets::ModalParts parts{.title = [](Ui&) {}, .body = [](Ui& body) { body.add_space(40); }, .footer = [](Ui&) {}};
    widgets::show_modal(ui.ctx(), {.id = "test-modal-over-the-page"}, parts);
}

}  // namespace tessel_ui::testing
