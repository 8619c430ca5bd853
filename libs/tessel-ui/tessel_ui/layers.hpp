// Drawing beneath what was drawn before: a band whose height comes from its content is filled after
// the content has been laid out, yet lies under it. Both go into the region's draw list.
#pragma once

#include <tessel_ui/ui.hpp>

namespace tessel_ui {

// Splits the region's draw list into a back and a front layer for its lifetime (drawing starts in
// the front one) and merges them, back first, when it ends.
class BackLayer {
public:
    explicit BackLayer(const Ui& ui);
    ~BackLayer();
    BackLayer(const BackLayer&) = delete;
    BackLayer& operator=(const BackLayer&) = delete;

    // What is drawn from here on lies under everything drawn in the front layer.
    void to_back();

private:
    ImDrawList* list_;
};

// Draws `front`, then `back` beneath it.
template <class Front, class Back>
void draw_under(const Ui& ui, Front&& front, Back&& back) {
    BackLayer layers(ui);
    front();
    layers.to_back();
    back();
}

}  // namespace tessel_ui
