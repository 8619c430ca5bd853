// The modal dialog frame through harness frames: drop-down lists opened from its body lie over its
// panel and take the pointer, also in a confirmation opened over the dialog.
#include <tessel_ui/rect.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/modal.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace {

using tessel_ui::Rect;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;
namespace widgets = tessel_ui::widgets;

constexpr std::array<std::string_view, 4> ports{"COM1", "COM2", "COM3", "COM4"};
constexpr std::array<std::string_view, 3> parities{"None", "Even", "Odd"};

// A dialog whose body holds one select of `options` and then whatever `more` draws.
template <std::size_t N>
void dialog(Ui& ui, const std::string& id, const std::array<std::string_view, N>& options, std::size_t& chosen,
            const std::function<void(Ui&)>& more = {}) {
    widgets::ModalParts parts;
    parts.title = [](Ui&) {};
    parts.body = [&](Ui& body) {
        widgets::select(body, id + "-select", std::span<const std::string_view>(options), chosen, 200);
        if (more) more(body);
    };
    parts.footer = [](Ui&) {};
    widgets::show_modal(ui.ctx(), widgets::ModalSpec{.id = id}, parts);
}

Rect window_rect(const char* name) {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    EXPECT_TRUE(window) << name;
    return window ? Rect(window->Pos, window->Pos + window->Size) : Rect();
}

// Clicks the select `label`, then runs the popup's unseen sizing frame and the first frame it shows.
void open_list(Harness& h, std::string_view label, const std::function<void(Ui&)>& body) {
    h.click(h.rect(label).centre(), body);
    h.frame(body);
    h.frame(body);
}

// A page drawn before the dialogs learns from the context that one is up: from the frame after the
// first one drawn until a frame draws none. Its first frame, laid out twice, does not count yet.
TEST(ModalUp, FromTheFrameAfterADialogIsDrawnUntilAFrameDrawsNone) {
    Harness h;
    std::size_t port = 0;
    bool shown = false;
    bool seen_by_page = true;
    auto body = [&](Ui& ui) {
        seen_by_page = ui.ctx().modal_up();
        if (shown) dialog(ui, "serial", ports, port);
    };
    h.frame(body);
    EXPECT_FALSE(seen_by_page);
    shown = true;
    h.frame(body);
    EXPECT_FALSE(seen_by_page) << "drawn after the page";
    EXPECT_TRUE(h.ctx().modal_up()) << "drawn in this frame";
    h.frame(body);
    EXPECT_TRUE(seen_by_page);
    shown = false;
    h.frame(body);
    EXPECT_TRUE(seen_by_page) << "drawn in the last frame";
    h.frame(body);
    EXPECT_FALSE(seen_by_page);
}

TEST(ModalDropDown, AnEntryOverThePanelTakesTheClick) {
    Harness h;
    std::size_t port = 0;
    auto body = [&](Ui& ui) { dialog(ui, "serial", ports, port); };
    h.frame(body);
    h.frame(body);  // the body's height is known one frame late
    open_list(h, "serial-select", body);
    ASSERT_TRUE(h.item("COM4"));
    const Rect panel = window_rect("serial");
    ASSERT_TRUE(panel.contains(h.rect("COM4").centre())) << "the entry lies over the panel, not the backdrop";
    // Several frames pass while the pointer moves there, as a user's would.
    h.move_mouse(h.rect("COM4").centre());
    h.frame(body);
    h.frame(body);
    h.click(h.rect("COM4").centre(), body);
    h.frame(body);
    EXPECT_EQ(port, 3u) << "the list took the click, not the panel under it";
    EXPECT_FALSE(h.item("COM4")) << "picking closes the list";
}

TEST(ModalDropDown, AConfirmationOverTheDialogClosesItsListAndOffersItsOwn) {
    Harness h;
    std::size_t port = 0;
    std::size_t parity = 0;
    bool confirming = false;
    auto confirmation = [&](Ui& ui) {
        if (confirming) dialog(ui, "confirm", parities, parity);
    };
    // The confirmation is drawn from inside the dialog's body, as a page's own prompt would be.
    auto body = [&](Ui& ui) { dialog(ui, "serial", ports, port, confirmation); };
    h.frame(body);
    h.frame(body);
    open_list(h, "serial-select", body);
    ASSERT_TRUE(h.item("COM4"));

    confirming = true;
    h.frame(body);
    h.frame(body);
    EXPECT_FALSE(h.item("COM4")) << "the dialog's list is not left over the confirmation";

    open_list(h, "confirm-select", body);
    ASSERT_TRUE(h.item("Odd"));
    ASSERT_TRUE(window_rect("confirm").contains(h.rect("Odd").centre()));
    h.click(h.rect("Odd").centre(), body);
    h.frame(body);
    EXPECT_EQ(parity, 2u) << "the confirmation's own list lies over it";
    EXPECT_EQ(port, 0u);
}

}  // namespace
