/*
 * Ties ImGui's id stack to object lifetime, so nested scopes must end in reverse order.
 */
#include <tessel_ui/id_scope.hpp>

#include <imgui.h>

namespace tessel_ui {

// Passing both ends means the view needs no terminating zero.
IdScope::IdScope(std::string_view id) { ImGui::PushID(id.data(), id.data() + id.size()); }

IdScope::IdScope(int index) { ImGui::PushID(index); }

IdScope::~IdScope() { ImGui::PopID(); }

}  // namespace tessel_ui
