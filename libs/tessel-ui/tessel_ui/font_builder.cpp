/*
 * Keeps one process-wide builder choice, where null stands for FreeType's.
 */
#include <tessel_ui/font_builder.hpp>

#include <imgui.h>
#include <imgui_freetype.h>

#include <atomic>

namespace tessel_ui {
namespace {

std::atomic<const ImFontBuilderIO*> chosen_builder{nullptr};

}  // namespace

void set_font_builder(const ImFontBuilderIO* builder) { chosen_builder.store(builder); }

const ImFontBuilderIO* font_builder() {
    // Loaded once, so the pointer tested is the pointer returned even if another thread stores
    // meanwhile.
    const ImFontBuilderIO* builder = chosen_builder.load();
    return builder ? builder : ImGuiFreeType::GetBuilderForFreeType();
}

}  // namespace tessel_ui
