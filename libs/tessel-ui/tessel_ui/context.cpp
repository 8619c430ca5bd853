#include <tessel_ui/context.hpp>

#include <hvx_core/log.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

namespace tessel_ui {

Context::Context(RepaintScheduler& scheduler, ImGuiContext* imgui, TextureLoader& textures)
    : scheduler_(scheduler),
      imgui_(imgui),
      textures_(textures),
      fonts_(std::make_unique<Fonts>(imgui ? imgui->IO.Fonts : nullptr)) {}

Context::~Context() = default;

void Context::request_discard(std::string_view reason) {
    if (!discard_requested_) discard_reason_ = std::string(reason);
    discard_requested_ = true;
}

double Context::time() const { return imgui_ ? imgui_->Time : 0.0; }

bool Context::consume_key(Mods mods, Key key) {
    if (!keys_.consume(mods, key)) return false;
    // ImGui reports a press while the key's held duration is exactly 0; a small positive duration
    // (shorter than the repeat delay) hides this press and every repeat that is not yet due.
    if (imgui_) {
        const int k = int(key);
        ImGuiIO& io = imgui_->IO;
        if (k >= 0 && k < IM_ARRAYSIZE(io.KeysDown) && io.KeysDownDuration[k] == 0.0f) io.KeysDownDuration[k] = 1e-4f;
    }
    return true;
}

void Context::install_styles(theme::Style dark, theme::Style light) {
    dark_style_ = std::move(dark);
    light_style_ = std::move(light);
    styles_installed_ = true;
    set_dark(dark_);
}

void Context::set_dark(bool dark) {
    dark_ = dark;
    if (!styles_installed_ || !imgui_) return;
    const theme::Style& s = style();
    imgui_->Style = s.imgui;
    imgui_->IO.ConfigInputTextCursorBlink = s.text_cursor_blinks;
    fonts_->set_coverage_gamma(s.coverage_gamma);
}

ImTextureID Context::load_texture(std::string_view name, int width, int height, std::span<const std::uint8_t> rgba,
                                  const TextureOptions& options) {
    return textures_.load(name, width, height, rgba, options);
}

bool Context::tooltip_allowed(const Response& response) {
    if (!response.hovered || tooltip_slot_taken_ || !imgui_) return false;
    // No tooltips while a pointer button is held (a press, a drag in progress).
    if (ImGui::IsAnyMouseDown()) {
        tooltip_item_ = 0;
        return false;
    }
    // The first widget asking in a frame owns the hover timer; overlapping ones wait their turn.
    if (tooltip_item_seen_ && tooltip_item_ != response.id) return false;
    const double now = time();
    if (tooltip_item_ != response.id) {  // the pointer came to rest on another widget
        tooltip_item_ = response.id;
        tooltip_since_ = now;
    }
    tooltip_item_seen_ = true;
    const double delay = style().tooltip_delay;
    const double waited = now - tooltip_since_;
    if (waited < delay) {
        // The pointer may rest without producing any event: ask for the frame that shows it.
        request_repaint_after(std::chrono::nanoseconds(std::int64_t(std::ceil((delay - waited) * 1e9))));
        return false;
    }
    tooltip_slot_taken_ = true;
    return true;
}

void Context::tooltip_shown(const Rect& rect, std::string text) {
    tooltip_rect_ = rect;
    tooltip_text_ = std::move(text);
}

void Context::record(std::string_view id, const Response& response) {
    if (record_items_) items_.push_back({std::string(id), response});
}

bool Context::prepare_frame(const ViewportInfo& viewport) {
    viewport_ = viewport;
    fonts_->set_pixels_per_point(viewport_.pixels_per_point);
    if (fonts_->needs_build()) fonts_->build();
    // The atlas may also have been built between frames, when a size was first measured there.
    if (fonts_->generation() != fonts_generation_) {
        if (imgui_) {
            ImGuiIO& io = imgui_->IO;
            io.FontGlobalScale = 1.0f / fonts_->pixels_per_point();
            ImFont* body = fonts_->installed() ? fonts_->font(style().text.body) : nullptr;
            io.FontDefault = body;
        }
        fonts_generation_ = fonts_->generation();
    }
    return fonts_->take_texture_changed();
}

void Context::begin_frame(const ViewportInfo& viewport, int pass) {
    viewport_ = viewport;
    discard_requested_ = false;
    fonts_->begin_frame();
    tooltip_slot_taken_ = false;
    tooltip_item_seen_ = false;
    tooltip_rect_.reset();
    tooltip_text_.clear();
    items_.clear();
    // A pass laid out again draws the same modals anew.
    if (pass == 0) modal_up_ = modal_shown_;
    modal_shown_ = false;
    if (pass > 0) keys_.clear();  // delivered in the discarded pass already
}

void Context::end_frame() {
    if (!tooltip_item_seen_) tooltip_item_ = 0;
    if (dragged_item_ && imgui_ && !ImGui::IsAnyMouseDown()) dragged_item_ = 0;
    if (imgui_) masked_text_.after_widgets(*imgui_);
    if (imgui_ && window_settling_.unsettled(*imgui_)) request_repaint();
    // A font size or code point first asked for in this pass joins the atlas before the frame is
    // laid out again, so no frame is shown with a size drawn from its neighbour or a fallback glyph.
    if (fonts_->needs_build()) {
        request_discard("a font size or glyph joins the atlas");
        request_repaint();
    }
}

}  // namespace tessel_ui
