// Whether the windows of a frame stand where and as large as the next frame shows them. ImGui
// measures a window that appears in a hidden frame and shows it in the next, and a popup is placed
// by its size in the frame before: after a frame in which a window appeared, was measured or changed
// its size, the next frame draws it differently. An idle window must draw that frame too.
#pragma once

#include <imgui.h>

#include <vector>

struct ImGuiContext;

namespace tessel_ui {

class WindowSettling {
public:
    // After the frame's windows were begun, before ImGui renders: true when a window of this frame
    // appeared, was hidden to be measured, or has another size than in the last frame. At most
    // `frames_in_a_row` frames in a row say so, so that a window whose size keeps changing cannot
    // keep an idle window drawing.
    bool unsettled(const ImGuiContext& imgui);

    static constexpr int frames_in_a_row = 8;

private:
    struct Seen {
        ImGuiID id = 0;
        ImVec2 size;
    };
    std::vector<Seen> last_;
    std::vector<Seen> now_;
    int in_a_row_ = 0;
};

}  // namespace tessel_ui
