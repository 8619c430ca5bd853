#include <tessel_ui/keys.hpp>

#include <imgui.h>

namespace tessel_ui {

bool KeyEvents::pressed(Key key) const {
    for (const KeyEvent& e : events_)
        if (e.pressed && !e.consumed && e.key == key) return true;
    return false;
}

bool KeyEvents::consume(Mods mods, Key key) {
    for (KeyEvent& e : events_)
        if (e.pressed && !e.consumed && e.key == key && e.mods == mods) {
            e.consumed = true;
            return true;
        }
    return false;
}

void set_key_map(ImGuiIO& io) {
    io.KeyMap[ImGuiKey_Tab] = int(Key::Tab);
    io.KeyMap[ImGuiKey_LeftArrow] = int(Key::Left);
    io.KeyMap[ImGuiKey_RightArrow] = int(Key::Right);
    io.KeyMap[ImGuiKey_UpArrow] = int(Key::Up);
    io.KeyMap[ImGuiKey_DownArrow] = int(Key::Down);
    io.KeyMap[ImGuiKey_PageUp] = int(Key::PageUp);
    io.KeyMap[ImGuiKey_PageDown] = int(Key::PageDown);
    io.KeyMap[ImGuiKey_Home] = int(Key::Home);
    io.KeyMap[ImGuiKey_End] = int(Key::End);
    io.KeyMap[ImGuiKey_Insert] = int(Key::Insert);
    io.KeyMap[ImGuiKey_Delete] = int(Key::Delete);
    io.KeyMap[ImGuiKey_Backspace] = int(Key::Backspace);
    io.KeyMap[ImGuiKey_Space] = int(Key::Space);
    io.KeyMap[ImGuiKey_Enter] = int(Key::Enter);
    io.KeyMap[ImGuiKey_Escape] = int(Key::Escape);
    io.KeyMap[ImGuiKey_KeyPadEnter] = int(Key::KeypadEnter);
    io.KeyMap[ImGuiKey_A] = int(Key::A);
    io.KeyMap[ImGuiKey_C] = int(Key::C);
    io.KeyMap[ImGuiKey_V] = int(Key::V);
    io.KeyMap[ImGuiKey_X] = int(Key::X);
    io.KeyMap[ImGuiKey_Y] = int(Key::Y);
    io.KeyMap[ImGuiKey_Z] = int(Key::Z);
}

}  // namespace tessel_ui
