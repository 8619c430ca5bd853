// The headless UI harness: an ImGui context without a window (display size set, the real font atlas
// built on the CPU, no renderer) that runs frames, moves the pointer, clicks, types and presses
// keys, and reports the rectangles and responses of items by their text ids. It runs one empty frame
// when created, because ImGui finds the window under the pointer among the last frame's windows.
#pragma once

#include <tessel_ui/context.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/repaint_scheduler.hpp>
#include <tessel_ui/ui.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ImDrawData;

namespace tessel_ui::testing {

struct HarnessOptions {
    ImVec2 display{1280, 800};    // points
    bool dark = true;
    bool install_theme = true;    // fonts, styles and the preference, as application creation does
    float pixels_per_point = 1;
    bool warm_fonts = true;       // the first frame adds the widgets' sizes and every glyph to the atlas
};

// A texture load the harness saw.
struct LoadedTexture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    TextureOptions options;
    ImTextureID id{};
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Context& ctx() { return *ctx_; }
    RepaintScheduler& scheduler() { return scheduler_; }

    // One frame whose body draws into a full-screen root window (no padding, the panel fill) through
    // a top-down ui.
    void frame(const std::function<void(Ui&)>& body);
    // One frame of the bare context, as the runner gives it to an application.
    void frame_raw(const std::function<void(Context&)>& update);
    // How many passes the last frame ran (2 when it was discarded and laid out again).
    int last_passes() const { return last_passes_; }

    // Seconds the next frame's clock moves on (1/60 unless set).
    void advance(double seconds) { next_delta_ = seconds; }
    // The clock the repaint scheduler reads; moved by `advance` as well.
    RepaintScheduler::Clock::time_point now() const { return now_; }

    // Input for the next frame.
    void move_mouse(ImVec2 position);
    void mouse_down(int button = 0);
    void mouse_up(int button = 0);
    // Presses and holds `key` in the next frame (with `mods`), releasing it in the frame after.
    void press_key(Key key, Mods mods = mods::none);
    void type_text(std::string_view text);
    // Turns the mouse wheel by `notches` in the next frame: positive scrolls up, negative down.
    void wheel(float notches);

    // Runs the three frames of a click on `position`: move there, press, release.
    void click(ImVec2 position, const std::function<void(Ui&)>& body, int button = 0);
    // The same, each frame run by `run_frame` (a test's own frame: a raw one, or an application's
    // update before its drawing).
    void click(ImVec2 position, const std::function<void()>& run_frame, int button = 0);
    // One frame to find the item drawn under `id`, then the three frames of a click on its centre
    // as it was drawn in that frame. False, with nothing clicked, when that frame drew no such item.
    [[nodiscard]] bool click_item(std::string_view id, const std::function<void()>& run_frame, int button = 0);

    // The frames a window without input draws now: each frame asked for at once (or for a moment
    // already past) is run by `run_frame`, at most `limit` of them. How many ran: `limit` means the
    // window kept asking and never settled.
    int idle(const std::function<void()>& run_frame, int limit = 16);
    int idle(const std::function<void(Ui&)>& body, int limit = 16);

    // The item allocated under `id` in the last frame (the first one, when several share it).
    std::optional<Response> item(std::string_view id) const;
    Rect rect(std::string_view id) const;

    const std::vector<LoadedTexture>& textures() const;
    const ImDrawData* draw_data() const;
    // The text of the last frame's glyphs whose top-left corner lies inside `area`, as UTF-8 from
    // left to right (one line; spaces paint nothing, so they are missing). What a user reads there.
    std::string text_in(const Rect& area) const;
    // The same text line by line, top to bottom: glyphs whose line boxes start within a few points of
    // each other form one line (a wrapped paragraph, a toast's title over its detail).
    std::vector<std::string> text_lines_in(const Rect& area) const;

private:
    void run(const std::function<void(Context&)>& update);

    HarnessOptions options_;
    RepaintScheduler::Clock::time_point now_;
    RepaintScheduler scheduler_;
    ImGuiContext* imgui_ = nullptr;
    class Textures;
    std::unique_ptr<Textures> textures_;
    std::unique_ptr<Context> ctx_;
    double next_delta_ = 1.0 / 60;
    std::vector<KeyEvent> pending_keys_;
    std::vector<Key> release_next_;
    std::vector<RecordedItem> last_items_;
    int last_passes_ = 0;
};

// Draws an empty dialog in the toolkit's modal frame, as the shell's dialog layer does after the pages:
// a test draws its page and then this to show what the page does while a dialog is over it.
void modal_over(Ui& ui);

}  // namespace tessel_ui::testing
