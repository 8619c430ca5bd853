// App::shown_view: what the window shows, as the view file names it (view_file.hpp).
#include "frame/app.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

namespace halvex::frame {
namespace {

std::string_view tags_view_text(act::TagsView view) {
    switch (view) {
    case act::TagsView::Tags: return "tags";
    case act::TagsView::Pairs: return "pairs";
    case act::TagsView::File: return "file";
    }
    return "tags";
}

// A text as one word of the line: an item or a search may hold spaces.
std::string one_word(std::string text) {
    std::replace_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; }, '_');
    return text;
}

// The active tab's page: its protocol (that of its connection, else its own), kind, connection and
// item, or the shell's own page.
std::string page_text(const App& app) {
    const model::Tab* tab = app.strip().active();
    if (!tab) return "home";
    const TabKey& key = tab->key;
    if (key.kind == "tags") return fmt::format("tags:{}", tags_view_text(app.fusion().view));
    std::optional<ProtocolKind> protocol = key.protocol;
    if (key.target)
        if (Protocol* plugin = app.registry().by_connection(*key.target)) protocol = plugin->kind();
    std::string text = protocol ? fmt::format("{}:{}", kind_text(*protocol), key.kind) : key.kind;
    if (key.target) text += fmt::format(":{}", *key.target);
    if (key.item) text += fmt::format(":{}", *key.item);
    return one_word(std::move(text));
}

// Whether the active tab's connection is up: "none" for a page of no connection.
std::string_view link_text(const App& app) {
    const model::Tab* tab = app.strip().active();
    if (!tab || !tab->key.target) return "none";
    const auto& connections = app.registry().connections();
    const auto found = std::find_if(connections.begin(), connections.end(),
                                    [&](const ConnectionSummary& c) { return c.id == *tab->key.target; });
    if (found == connections.end()) return "none";
    return found->up() ? "up" : "down";
}

// The dialog on top: the palette, or the modal that holds the keyboard while one is up, by its id
// ("hvx-add-tag", "mb-new-conn"); "none" without one.
std::string modal_text(const App& app, tessel_ui::Context& ctx) {
    if (app.palette().open) return "palette";
    const ImGuiContext* imgui = ctx.imgui();
    const ImGuiWindow* focused = imgui && imgui->NavWindow ? imgui->NavWindow->RootWindow : nullptr;
    if (!focused || !focused->Active || !ctx.modal_up()) return "none";
    const std::string_view name = focused->Name;
    return std::string(name.substr(0, name.find("##")));
}

// Whether ImGui took input in this frame: a button pressed or released, the wheel, a key held or let
// go, a typed character (the window's key events count too: a press and its release in one frame).
bool pressed_in_frame(const ImGuiIO& io) {
    for (int button = 0; button < ImGuiMouseButton_COUNT; ++button)
        if (io.MouseClicked[button] || io.MouseReleased[button]) return true;
    if (io.MouseWheel != 0 || io.MouseWheelH != 0 || !io.InputQueueCharacters.empty()) return true;
    for (int key = 0; key < IM_ARRAYSIZE(io.KeysDown); ++key) {
        const bool pressed = io.KeysDownDuration[key] == 0.0f;
        const bool released = !io.KeysDown[key] && io.KeysDownDurationPrev[key] >= 0.0f;
        if (pressed || released) return true;
    }
    return false;
}

}  // namespace

void App::count_view_input(tessel_ui::Context& ctx) {
    if (!view_file_ || !ctx.imgui()) return;
    const ImGuiIO& io = ctx.imgui()->IO;
    const bool pressed = pressed_in_frame(io) || !ctx.keys().events().empty();
    view_file_->frame_input(pressed, io.MousePos.x, io.MousePos.y);
}

ShownView App::shown_view(tessel_ui::Context& ctx) const {
    const std::string_view side = side_.visible() ? side_section_text(side_.section()) : "hidden";
    return {page_text(*this), std::string(link_text(*this)), std::string(side), one_word(explorer_.query),
            modal_text(*this, ctx)};
}

}  // namespace halvex::frame
