#include <tessel_ui/memory.hpp>

#include <hvx_core/panic.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

namespace tessel_ui {

// ImHashStr reads up to a terminating zero when given a size of 0, so an empty text is passed as "".
Id Id::global(std::string_view text) { return Id(ImHashStr(text.empty() ? "" : text.data(), text.size(), 0)); }

Id Id::with(std::string_view salt) const {
    return Id(ImHashStr(salt.empty() ? "" : salt.data(), salt.size(), value_));
}

Id Id::with(std::uint64_t index) const { return Id(ImHashData(&index, sizeof index, value_)); }

void Memory::type_clash(Id id, const std::type_info& held, const std::type_info& wanted) {
    hvx_core::panic("widget memory id " + std::to_string(id.value()) + " holds a " + held.name() +
                    ", not the " + wanted.name() + " asked for: two widgets share one id");
}

}  // namespace tessel_ui
