#include <tessel_ui/memory.hpp>

#include <imgui.h>
#include <imgui_internal.h>

namespace tessel_ui {

// ImHashStr reads up to a terminating zero when given a size of 0, so an empty text is passed as "".
Id Id::global(std::string_view text) { return Id(ImHashStr(text.empty() ? "" : text.data(), text.size(), 0)); }

Id Id::with(std::string_view salt) const {
    return Id(ImHashStr(salt.empty() ? "" : salt.data(), salt.size(), value_));
}

Id Id::with(std::uint64_t index) const { return Id(ImHashData(&index, sizeof index, value_)); }

}  // namespace tessel_ui
