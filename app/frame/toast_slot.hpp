// The one toast the dialog layer shows, kept out of app.hpp so that the toast widget's header stays
// out of every view.
#pragma once

#include "frame/app.hpp"

#include <tessel_ui/widgets/toast.hpp>

#include <optional>

namespace halvex::frame {

struct App::ToastSlot {
    std::optional<tessel_ui::widgets::toast::Toast> toast;
};

}  // namespace halvex::frame
