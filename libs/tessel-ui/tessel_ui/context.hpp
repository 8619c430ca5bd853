// The toolkit's per-window context: what every frame of the application may ask of the window and
// what the widgets share across a frame (fonts, theme, widget memory, key events, the one tooltip,
// repaint and discard requests).
#pragma once

#include <tessel_ui/fonts.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/masked_text_wipe.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/repaint_scheduler.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/texture.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/window_settling.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ImGuiContext;

namespace tessel_ui {

// The window as the application sees it, in points.
struct ViewportInfo {
    float inner_width = 0;
    float inner_height = 0;
    bool maximized = false;
    float pixels_per_point = 1;
};

// An item a ui allocated under a text id, kept for tests (see Context::record_items).
struct RecordedItem {
    std::string id;
    Response response;
};

class Context {
public:
    Context(RepaintScheduler& scheduler, ImGuiContext* imgui, TextureLoader& textures);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Repaints: as soon as possible, after a delay, at a deadline.
    void request_repaint() { scheduler_.request(); }
    void request_repaint_after(std::chrono::nanoseconds delay) { scheduler_.request_after(delay); }
    void request_repaint_at(RepaintScheduler::Clock::time_point deadline) { scheduler_.request_at(deadline); }
    // For other threads: asks for a frame and wakes the window.
    const hvx_core::RepaintHandle& repaint_handle() const { return scheduler_.handle(); }
    RepaintScheduler& scheduler() { return scheduler_; }

    // Throws this frame's output away and lays the frame out once more before anything is shown
    // (at most one extra pass per frame). Input already acted on is not delivered again.
    void request_discard(std::string_view reason);
    bool discard_requested() const { return discard_requested_; }
    const std::string& discard_reason() const { return discard_reason_; }

    // Closes the window after this frame, as the window's close button would, without asking the
    // application again (it has asked its own question already).
    void close_window() { close_requested_ = true; }
    bool take_close_request() { return std::exchange(close_requested_, false); }

    const ViewportInfo& viewport() const { return viewport_; }
    Rect screen_rect() const { return {{0, 0}, {viewport_.inner_width, viewport_.inner_height}}; }
    // Seconds on the frame clock (ImGui's time, advanced by each frame's delta).
    double time() const;
    // The duration of the last frame's work, as the estimate of the next one.
    std::chrono::nanoseconds predicted_frame_time() const { return predicted_frame_time_; }
    void set_predicted_frame_time(std::chrono::nanoseconds t) { predicted_frame_time_ = t; }

    ImGuiContext* imgui() const { return imgui_; }
    Fonts& fonts() { return *fonts_; }
    Memory& memory() { return memory_; }
    KeyEvents& keys() { return keys_; }

    // Takes a press of `key` with exactly `mods` for this frame; true when there was one. The press
    // is then hidden from ImGui's widgets too.
    bool consume_key(Mods mods, Key key);

    // Modal layers (dialogs, the palette) report each frame they are drawn. They come after the pages
    // below them, so a page asks whether one was drawn in the last frame (or already in this one):
    // its keys are then the modal's, not the page's.
    void modal_shown() { modal_shown_ = true; }
    bool modal_up() const { return modal_up_ || modal_shown_; }

    // Theme: both styles stay installed; switching changes the preference only.
    void install_styles(theme::Style dark, theme::Style light);
    void set_dark(bool dark);
    bool dark() const { return dark_; }
    const theme::Colours& colours() const { return dark_ ? theme::DARK : theme::LIGHT; }
    const theme::Style& style() const { return dark_ ? dark_style_ : light_style_; }

    ImTextureID load_texture(std::string_view name, int width, int height, std::span<const std::uint8_t> rgba,
                             const TextureOptions& options);

    // Tooltips: one per frame, after the pointer rested on the same widget for the style's delay.
    // True when the caller may show the tooltip of `response` now; it then owns this frame's slot.
    bool tooltip_allowed(const Response& response);
    void tooltip_shown(const Rect& rect, std::string text);
    // The tooltip shown in this frame (for tests and for widgets that avoid covering it).
    const std::optional<Rect>& tooltip_rect() const { return tooltip_rect_; }
    const std::string& tooltip_text() const { return tooltip_text_; }

    // Drag bookkeeping for responses: which item is being dragged.
    ImGuiID dragged_item() const { return dragged_item_; }
    void set_dragged_item(ImGuiID id) { dragged_item_ = id; }

    // A masked field's text in ImGui's shared edit state, wiped at the frame's end once it is left.
    MaskedTextWipe& masked_text() { return masked_text_; }

    // Test support: when on, every item a ui allocates under a text id is kept for the frame.
    void record_items(bool on) { record_items_ = on; }
    void record(std::string_view id, const Response& response);
    const std::vector<RecordedItem>& items() const { return items_; }

    // Frame lifecycle, called by the runner and the harness.
    void set_viewport(const ViewportInfo& viewport) { viewport_ = viewport; }
    // Between frames: takes the window's facts and builds the font atlas when needed (at the
    // viewport's pixels per point); true when the renderer must upload the atlas texture again.
    bool prepare_frame(const ViewportInfo& viewport);
    // After ImGui::NewFrame. `pass` 0 is a frame's first pass, 1 its re-layout after a discard.
    void begin_frame(const ViewportInfo& viewport, int pass = 0);
    // Before ImGui::Render. A frame after which a window stands elsewhere or at another size in the
    // next (one appearing, measured, resized) asks for that next frame.
    void end_frame();

private:
    RepaintScheduler& scheduler_;
    ImGuiContext* imgui_;
    TextureLoader& textures_;
    std::unique_ptr<Fonts> fonts_;
    Memory memory_;
    KeyEvents keys_;
    ViewportInfo viewport_;
    std::uint64_t fonts_generation_ = 0;  // the atlas build io.FontDefault points into
    std::chrono::nanoseconds predicted_frame_time_{0};
    bool discard_requested_ = false;
    std::string discard_reason_;
    bool close_requested_ = false;
    bool modal_shown_ = false;  // in this frame
    bool modal_up_ = false;     // in the last frame
    bool dark_ = true;
    theme::Style dark_style_;
    theme::Style light_style_;
    bool styles_installed_ = false;
    ImGuiID tooltip_item_ = 0;         // the widget the pointer rests on
    double tooltip_since_ = 0;         // since when
    bool tooltip_item_seen_ = false;   // asked for in this frame
    bool tooltip_slot_taken_ = false;
    std::optional<Rect> tooltip_rect_;
    std::string tooltip_text_;
    ImGuiID dragged_item_ = 0;
    MaskedTextWipe masked_text_;
    WindowSettling window_settling_;
    bool record_items_ = false;
    std::vector<RecordedItem> items_;
};

}  // namespace tessel_ui
