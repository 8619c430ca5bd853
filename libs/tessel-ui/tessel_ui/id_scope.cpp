#include <tessel_ui/id_scope.hpp>

#include <imgui.h>

namespace tessel_ui {

IdScope::IdScope(std::string_view key) { ImGui::PushID(key.data(), key.data() + key.size()); }

IdScope::IdScope(int key) { ImGui::PushID(key); }

IdScope::~IdScope() { ImGui::PopID(); }

}  // namespace tessel_ui
