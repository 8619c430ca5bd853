// What a masked field leaves in ImGui's text-edit state. ImGui edits every text field in one shared
// state: the text in UTF-16 and in UTF-8, the text the edit began with and the undo record. Its
// buffers keep their bytes when the edit ends, until a later edit writes over them, and then only as
// far as that edit's own text reaches: a password typed into a masked field would stay there in
// plain text.
#pragma once

#include <imgui.h>

namespace tessel_ui {

class MaskedTextWipe {
public:
    // A masked field is being edited this frame: the state holds its characters.
    void edited(ImGuiID field) { masked_field_ = field; }
    // Once per frame, after the widgets. Once the masked field holding the state is no longer
    // edited, every byte it may have written there is zeroed: the whole capacity of the buffers and
    // the undo record when no field is edited, all but the new field's own text when another field
    // took the state over.
    void after_widgets(ImGuiContext& g);

private:
    ImGuiID masked_field_ = 0;  // the masked field whose characters may be in the state; 0: none
};

}  // namespace tessel_ui
