// A stretch of a draw list kept between frames and appended again as it was: vertices, indices and
// commands copied in bulk, with nothing tessellated and no index touched. It stands for drawing that
// is expensive to build and changes rarely (tens of thousands of marks that stand still).
//
// A stretch starts on a command of its own whose vertex offset is the stretch's first vertex, so
// its indices count from there wherever it lands in a later list. That needs a renderer that honours
// vertex offsets (ImDrawListFlags_AllowVtxOffset); without one nothing is kept.
#pragma once

#include <imgui.h>

#include <vector>

namespace tessel_ui::widgets {

class KeptDrawing {
public:
    // Where a stretch starts in a list.
    struct Start {
        int vtx = 0;
        int idx = 0;
        int cmd = 0;
    };

    // True when `list` can take a kept stretch.
    static bool possible(const ImDrawList* list);
    // Starts a stretch: the list's current command becomes an empty one at the next vertex.
    static Start begin(ImDrawList* list);

    // Keeps what `list` received since `start`, which must come from begin() on it; false (nothing
    // kept) when the stretch did not stay in the list's own commands.
    bool keep(const ImDrawList* list, const Start& start);
    // Appends the kept stretch to `list` at `start` (from begin(), nothing drawn since), with the
    // clip rectangle and texture of the list's current command as they were when it was kept.
    void replay(ImDrawList* list, const Start& start) const;

    bool kept() const { return kept_; }
    void clear();

private:
    bool kept_ = false;
    std::vector<ImDrawVert> vtx_;
    std::vector<ImDrawIdx> idx_;
    std::vector<ImDrawCmd> cmds_;  // offsets from the stretch's first vertex and index
};

}  // namespace tessel_ui::widgets
