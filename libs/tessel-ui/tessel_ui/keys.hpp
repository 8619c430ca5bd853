// Raw key events of one frame. ImGui 1.86 only keeps key states, so the runner records each press
// (from a GLFW key callback chained before ImGui's) and the frame may consume a shortcut: once
// consumed, neither a later `consume` nor ImGui's own widgets see the press again.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct ImGuiIO;

namespace tessel_ui {

// Key codes; the values are GLFW's, so the runner passes them through unchanged.
enum class Key : int {
    Space = 32,
    Apostrophe = 39,
    Comma = 44,
    Minus = 45,
    Period = 46,
    Slash = 47,
    Num0 = 48, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Semicolon = 59,
    Equal = 61,
    A = 65, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Escape = 256,
    Enter = 257,
    Tab = 258,
    Backspace = 259,
    Insert = 260,
    Delete = 261,
    Right = 262,
    Left = 263,
    Down = 264,
    Up = 265,
    PageUp = 266,
    PageDown = 267,
    Home = 268,
    End = 269,
    F1 = 290, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    KeypadEnter = 335,
};

// Modifier bits; the values are GLFW's.
using Mods = std::uint8_t;
namespace mods {
inline constexpr Mods none = 0;
inline constexpr Mods shift = 1;
inline constexpr Mods ctrl = 2;
inline constexpr Mods alt = 4;
inline constexpr Mods super = 8;
}  // namespace mods

struct KeyEvent {
    Key key = Key::Space;
    Mods mods = mods::none;
    bool pressed = true;     // false: released
    bool repeat = false;     // a press repeated by the keyboard while held
    bool consumed = false;
};

class KeyEvents {
public:
    void set(std::vector<KeyEvent> events) { events_ = std::move(events); }
    void clear() { events_.clear(); }
    std::span<const KeyEvent> events() const { return events_; }

    // True when `key` was pressed this frame (repeats included) and not consumed.
    bool pressed(Key key) const;
    // Takes the first unconsumed press of `key` with exactly `mods`; true when there was one.
    bool consume(Mods mods, Key key);

private:
    std::vector<KeyEvent> events_;
};

// ImGui's key map for these codes (what the GLFW back end sets), for contexts without it.
void set_key_map(ImGuiIO& io);

}  // namespace tessel_ui
