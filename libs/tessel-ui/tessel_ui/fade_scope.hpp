// Fades what ImGui draws itself (a text field's typed text, say) for the scope's lifetime, to
// match a region whose own painting is faded with `Ui::set_opacity`.
#pragma once

namespace tessel_ui {

class FadeScope {
public:
    explicit FadeScope(float alpha);
    ~FadeScope();
    FadeScope(const FadeScope&) = delete;
    FadeScope& operator=(const FadeScope&) = delete;
};

}  // namespace tessel_ui
