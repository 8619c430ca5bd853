// What the widget tests read back from a frame: the vertices painted in a colour, and the flag that
// switches focus rings on; and the fixtures that share one harness across a suite.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/context.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/fonts.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <cfloat>
#include <optional>
#include <vector>

namespace widget_test {

// Every vertex of the last frame painted in `colour` (as the painter converts it, at `opacity`).
inline std::vector<ImVec2> vertices(const tessel_ui::testing::Harness& h, tessel_ui::Colour colour, float opacity = 1) {
    const ImU32 want = (opacity >= 1 ? colour : colour.multiply(opacity)).to_imgui();
    std::vector<ImVec2> out;
    const ImDrawData* data = h.draw_data();
    if (!data) return out;
    for (int i = 0; i < data->CmdListsCount; ++i)
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
            if (v.col == want) out.push_back(v.pos);
    return out;
}

// Vertices in `colour` inside `area` only.
inline std::vector<ImVec2> vertices_in(const tessel_ui::testing::Harness& h, tessel_ui::Colour colour,
                                       const tessel_ui::Rect& area, float opacity = 1) {
    std::vector<ImVec2> out;
    for (ImVec2 p : vertices(h, colour, opacity))
        if (p.x >= area.min.x && p.x <= area.max.x && p.y >= area.min.y && p.y <= area.max.y) out.push_back(p);
    return out;
}

// The bounding box of points; empty without any.
inline std::optional<tessel_ui::Rect> bounds(const std::vector<ImVec2>& points) {
    if (points.empty()) return std::nullopt;
    tessel_ui::Rect r({FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX});
    for (ImVec2 p : points) r = tessel_ui::Rect({std::min(r.min.x, p.x), std::min(r.min.y, p.y)},
                                                {std::max(r.max.x, p.x), std::max(r.max.y, p.y)});
    return r;
}

inline bool painted(const tessel_ui::testing::Harness& h, tessel_ui::Colour colour, float opacity = 1) {
    return !vertices(h, colour, opacity).empty();
}

// Keyboard focus rings on or off, as the application shell stores the flag each frame.
inline void set_focus_visible(tessel_ui::Context& ctx, std::optional<bool> on) {
    const tessel_ui::Id id = tessel_ui::Id::global("tessel-ui-focus-visible");
    if (on) ctx.memory().put(id, *on);
    else ctx.memory().remove(id);
}

// One harness for a whole suite: building the font atlas is the slow part.
class SharedHarness : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shared = new tessel_ui::testing::Harness(); }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    static tessel_ui::testing::Harness& h() { return *shared; }
    static tessel_ui::Fonts& fonts() { return h().ctx().fonts(); }
    static const tessel_ui::theme::Colours& c() { return tessel_ui::theme::DARK; }

    inline static tessel_ui::testing::Harness* shared = nullptr;
};

// A shared harness at rest before every test: focus rings left to the toolkit, the pointer away
// from everything, one empty frame.
class RestingHarness : public SharedHarness {
protected:
    void SetUp() override {
        set_focus_visible(h().ctx(), std::nullopt);
        h().move_mouse({-100, -100});
        h().frame([](tessel_ui::Ui&) {});
    }
};

}  // namespace widget_test
