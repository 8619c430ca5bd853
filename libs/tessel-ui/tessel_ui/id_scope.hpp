// A scope of widget ids: widgets drawn while it lives get ids under its own, so the fields of one
// row, card or document keep their state apart from another's, whatever is drawn before them.
#pragma once

#include <string_view>

namespace tessel_ui {

class IdScope {
public:
    explicit IdScope(std::string_view id);
    explicit IdScope(int index);
    ~IdScope();
    IdScope(const IdScope&) = delete;
    IdScope& operator=(const IdScope&) = delete;
};

}  // namespace tessel_ui
