// The narrow way to change the shell's settings from code that holds no App: the window-size keeper
// and the remembering of opened projects. Each change is applied to the settings and tells the
// settings writer, which saves them a moment after the last change.
#pragma once

#include "settings.hpp"

#include <functional>
#include <utility>

namespace halvex::frame {

class SettingsEdit {
public:
    SettingsEdit(Settings& settings, std::function<void()> mark_changed)
        : settings_(settings), mark_changed_(std::move(mark_changed)) {}

    const Settings& settings() const { return settings_; }

    // Applies `edit` to the settings and marks them changed.
    template <class Edit>
    void change(Edit&& edit) {
        std::forward<Edit>(edit)(settings_);
        mark_changed_();
    }

private:
    Settings& settings_;
    std::function<void()> mark_changed_;
};

}  // namespace halvex::frame
