// The call view of one method drawn in the headless harness, with what a test reads of it.
#pragma once

#include "call_view_fixture.hpp"
#include "screen_text.hpp"

#include <tessel_ui/theme.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace call_fixture {

struct CallScreen {
    tessel_ui::testing::Harness harness;
    operations::OperationState ops;
    opc_ui::call::MethodRef ref = backwash_ref();
    opc_ui::live::ConnSnapshot conn = plant_conn();

    operations::NodeKey key() const { return key_of(ref); }
    operations::CallForm& form() { return ops.call_forms[key()]; }
    void read(operations::MethodComplete facts, std::vector<std::string> texts) {
        ops.method_facts.insert_or_assign(key(), std::move(facts));
        form().input_texts = std::move(texts);
    }
    void draw() {
        harness.frame([&](tessel_ui::Ui& ui) { opc_ui::call::show(ui, ops, ref, conn); });
    }
    void click(std::string_view id) {
        harness.click(harness.rect(id).centre(), [&](tessel_ui::Ui& ui) { opc_ui::call::show(ui, ops, ref, conn); });
    }
    // What a user reads in the item's area, line by line, without blanks.
    std::string text(std::string_view id) const {
        std::string out;
        for (const std::string& line : harness.text_lines_in(harness.rect(id))) out += opc_ui_test::squeezed(line);
        return out;
    }
    bool shown(std::string_view id) const { return harness.item(id).has_value(); }
    bool call_enabled() const {
        const auto button = harness.item("call-button");
        return button && button->sense == tessel_ui::Sense::Click;
    }
    const tessel_ui::theme::Colours& colours() { return harness.ctx().colours(); }
};

}  // namespace call_fixture
