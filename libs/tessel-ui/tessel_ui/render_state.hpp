// Render-state changes the painter asks of the OpenGL renderer through draw-list callbacks. The
// headless harness never renders, so the callbacks never run there.
#pragma once

#include <imgui.h>

namespace tessel_ui {

// Blending for premultiplied colours (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) until the renderer resets
// its state (ImDrawCallback_ResetRenderState).
void use_premultiplied_blending(const ImDrawList* list, const ImDrawCmd* cmd);

}  // namespace tessel_ui
