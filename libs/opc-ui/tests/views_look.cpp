// The trace list, the write editor and the method call view in both themes, rendered under Xvfb
// into PNGs for a person to look at; it is no test. Scenes: a short session in the trace list with
// a failed write selected, a Double's write box with a value outside its EURange beside a refused
// write, a backwash called with its answer, and one typed wrong after the server refused it.
#include "call_view_fixture.hpp"
#include "trace_messages.hpp"

#include <opc_ui/ops/operation_state.hpp>
#include <opc_ui/trace/list_view.hpp>
#include <opc_ui/views/call/call_view.hpp>
#include <opc_ui/views/items/write_editor.hpp>

#include <tessel_ui_testing/look_pictures.hpp>

#include <memory>

namespace {

using namespace ua_messages;
using namespace trace_messages;
namespace view = opc_ui::trace::view;

const std::vector<std::string> scene_names{"trace", "write", "call", "call-refused"};

// A backwash the server started (scene 2), or refused with the duration typed since then wrong.
void fill_call(opc_ui::ops::OperationState& ops, bool refused) {
    const auto key = call_fixture::key_of(call_fixture::backwash_ref());
    ops.method_facts[key] = call_fixture::backwash();
    opc_ui::ops::CallForm& form = ops.call_forms[key];
    form.input_texts = {refused ? "90 s" : "300", "true"};
    form.outcome = refused ? opc_ui::ops::CallOutcome{{{0x803C'0000}, {0}}, {}, std::nullopt, opc_core::StatusCode{0x80AB'0000}, 4}
                           : opc_ui::ops::CallOutcome{{{0}, {0}}, {opc_core::Value{opc_core::Variant{std::uint32_t{7}}}},
                                                      std::nullopt, opc_core::StatusCode{0}, 12};
}

void fill_session(view::TraceStore& store) {
    const auto read = [](std::uint32_t handle) { return msg(request("ReadRequest", handle, {{"NodesToRead", list({})}})); };
    view::add_message(store, message_with("ReadRequest", read(1), false, 1));
    view::add_message(store, message_with("ReadResponse", msg(response("ReadResponse", 1, 0, {{"Results", list({})}})), true, 1));
    view::add_message(store, message_with("PublishRequest", msg(request("PublishRequest", 2, {})), false, 2));
    view::add_message(store, message_with("WriteResponse",
                                          msg(response("WriteResponse", 3, 0, {{"Results", list({status(0x8034'0000)})}})),
                                          true, 3));
    view::add_message(store, message_with("ReadRequest", read(4), false, 4));
}

class LookApp final : public tessel_ui::look::ThemedScenes {
public:
    LookApp(tessel_ui::Context& ctx, std::string stem, bool& ok) : ThemedScenes(ctx, std::move(stem), ok, scene_names, {1400, 820}) {}

private:
    void reset(int scene) override {
        store_ = {};
        actions_.clear();
        ops_ = {};
        if (scene >= 2) return fill_call(ops_, scene == 3);
        if (scene == 0) {
            fill_session(store_);
            view::view_state(store_, std::nullopt).selected = 3;
            return;
        }
        conn_.id = "plc";
        conn_.name = "Line 3 PLC";
        record_.node = opc_core::NodeId{2, std::string("Dosing.Setpoint")};
        record_.value = opc_core::Value{opc_core::Variant{1.5}};
        record_.display_name = "Setpoint";
        record_.unit = "mg/L";
        record_.widget_number = 7;
        using Facts = opc_ui::ops::WriteTargetFacts;
        ops_.write_targets[{conn_.id, record_.node}] =
            Facts{Facts::Complete{{opc_core::NodeId{0, std::uint32_t{11}}, -1, 3, 3}, opc_ui::values::EngineeringRange{0, 5}}};
        ops_.write_editors[{conn_.id, record_.node}] = {"7.25", "", true};
    }
    void draw(tessel_ui::Ui& ui, int scene, int) override {
        if (scene == 0) view::show(ui, actions_, "look", store_, std::nullopt);
        else if (scene == 1) opc_ui::views::items::write_editor(ui, ops_, conn_, record_);
        else opc_ui::views::call::show(ui, ops_, call_fixture::backwash_ref(), call_fixture::plant_conn());
    }

    view::TraceStore store_;
    std::vector<opc_ui::UiAction> actions_;
    opc_ui::ops::OperationState ops_;
    opc_ui::live::ConnSnapshot conn_;
    opc_ui::views::items::ValueRecord record_;
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "opc-ui views look", 1400, 820, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<LookApp>(ctx, std::move(stem), ok);
    });
}
