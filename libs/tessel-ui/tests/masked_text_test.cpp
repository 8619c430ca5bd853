// A masked field's text in ImGui's shared text-edit state: gone once the field is no longer edited,
// however the edit ends, while the field that takes the state over keeps editing its own text.
#include "widget_support.hpp"

#include <tessel_ui/widgets/text_input.hpp>

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace {

using namespace tessel_ui;

constexpr std::string_view password = "hunter2";

// True when `bytes` hold three characters in a row of the password, in UTF-8 or in UTF-16 (the
// editor's own text): a later, shorter text overwrites only the head of a buffer.
bool holds_password(const void* data, std::size_t size) {
    const std::string_view bytes(static_cast<const char*>(data), size);
    for (std::size_t at = 0; at + 3 <= password.size(); ++at) {
        const std::string_view piece = password.substr(at, 3);
        std::string wide;
        for (char ch : piece) wide += {ch, '\0'};
        if (bytes.find(piece) != std::string_view::npos || bytes.find(wide) != std::string_view::npos) return true;
    }
    return false;
}

template <class T>
bool holds_password(const ImVector<T>& v) {
    return v.Data && holds_password(v.Data, std::size_t(v.Capacity) * sizeof(T));
}

enum class Leaving { ClickElsewhere, Hidden, IntoOtherField };

struct MaskedCase {
    const char* name;
    const char* stored;  // the masked field's text before the edit
    bool replace;        // select all and type "x" over the stored text; else type the password
    Leaving leaving;
};

const MaskedCase masked_cases[] = {
    {"typed_then_clicked_away", "", false, Leaving::ClickElsewhere},
    {"typed_then_hidden", "", false, Leaving::Hidden},
    {"typed_then_other_field", "", false, Leaving::IntoOtherField},
    {"stored_replaced_then_clicked_away", "hunter2", true, Leaving::ClickElsewhere},
    {"stored_replaced_then_other_field", "hunter2", true, Leaving::IntoOtherField},
};

class MaskedText : public widget_test::RestingHarness, public ::testing::WithParamInterface<MaskedCase> {
protected:
    void SetUp() override {
        RestingHarness::SetUp();
        h().frame([](Ui&) { ImGui::ClearActiveID(); });
    }
};

TEST_P(MaskedText, NoCopyStaysInTheEditStateOnceTheFieldIsLeft) {
    const MaskedCase& k = GetParam();
    std::string host = "plc";
    std::string secret = k.stored;
    bool shown = true;
    // The plain field comes first: it takes the state over while the masked one is still edited.
    auto body = [&](Ui& ui) {
        widgets::text_input(ui, host, "Host name", false, 300, false, false);
        if (shown) widgets::text_input(ui, secret, "Password", false, 300, true, false);
    };
    h().frame(body);
    h().click(h().rect("Password").centre(), body);
    if (k.replace) {
        h().press_key(Key::A, mods::ctrl);
        h().frame(body);
        h().type_text("x");
    } else {
        h().type_text(password);
    }
    h().frame(body);
    h().frame(body);
    ASSERT_EQ(secret, k.replace ? "x" : password);
    const ImGuiInputTextState& s = GImGui->InputTextState;
    ASSERT_TRUE(holds_password(s.TextW) || holds_password(&s.Stb.undostate, sizeof s.Stb.undostate))
        << "the edit itself holds the password";

    switch (k.leaving) {
    case Leaving::ClickElsewhere: h().click({900, 700}, body); break;
    case Leaving::Hidden: shown = false; break;
    case Leaving::IntoOtherField: h().click(h().rect("Host name").centre(), body); break;
    }
    h().frame(body);
    h().frame(body);
    EXPECT_FALSE(holds_password(s.TextW)) << "the UTF-16 text";
    EXPECT_FALSE(holds_password(s.TextA)) << "the UTF-8 text";
    EXPECT_FALSE(holds_password(s.InitialTextA)) << "the text the edit began with";
    EXPECT_FALSE(holds_password(&s.Stb.undostate, sizeof s.Stb.undostate)) << "the undo record";
    EXPECT_EQ(secret, k.replace ? "x" : password) << "the field's own text stays";

    if (k.leaving == Leaving::IntoOtherField) {
        h().type_text("-7");
        h().frame(body);
        h().frame(body);
        EXPECT_EQ(host, "plc-7") << "the field edited now keeps its text";
    }
}

INSTANTIATE_TEST_SUITE_P(Leaving, MaskedText, ::testing::ValuesIn(masked_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
