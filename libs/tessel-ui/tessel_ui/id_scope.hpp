// An id scope for what is drawn inside it: two rows that draw the same widgets get distinct ids
// when each draws inside a scope of its own key. It is ImGui's id stack, pushed for the scope's
// lifetime, so `Ui::make_id` and the test harness's ids see it too.
#pragma once

#include <string_view>

namespace tessel_ui {

class IdScope {
public:
    explicit IdScope(std::string_view key);
    explicit IdScope(int key);
    ~IdScope();
    IdScope(const IdScope&) = delete;
    IdScope& operator=(const IdScope&) = delete;
};

}  // namespace tessel_ui
