/*
 * Pushes and pops one ImGui style variable, so scopes must nest.
 */
#include <tessel_ui/fade_scope.hpp>

#include <imgui.h>

namespace tessel_ui {

FadeScope::FadeScope(float alpha) { ImGui::PushStyleVar(ImGuiStyleVar_Alpha, alpha); }

FadeScope::~FadeScope() { ImGui::PopStyleVar(); }

}  // namespace tessel_ui
