#include <tessel_ui/render_state.hpp>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>

namespace tessel_ui {

void use_premultiplied_blending(const ImDrawList*, const ImDrawCmd*) {
    // An OpenGL 1.4 entry point: looked up through the current context, as ImGui's renderer does.
    using BlendFuncSeparate = void (*)(GLenum, GLenum, GLenum, GLenum);
    static const auto blend = reinterpret_cast<BlendFuncSeparate>(glfwGetProcAddress("glBlendFuncSeparate"));
    if (blend) blend(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace tessel_ui
