// The write views through the real window runner under Xvfb, in both themes: the write dialog on a
// live plant, the same dialog after a read-back that diverged, the delete confirmation, the block
// write page beside the coil inspector, and the device page with the write side of its inspector
// (a holding register, a coil being switched) and its Block write tab. Writes "<out>-<scene>.png"
// with dark and light side by side, for a person to look at.
#include <mb_ui/device/device_page.hpp>
#include <mb_ui/device/page_state.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/writes/block_write.hpp>
#include <mb_ui/writes/inspector_write.hpp>
#include <mb_ui/writes/write_dialog.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <mb_core/examples.hpp>

#include <tessel_ui_testing/look_pictures.hpp>


#include <halvex_testing/mock_protocol.hpp>

#include <algorithm>
#include <array>
#include <filesystem>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::conn::ConnState;
using mb_engine::model::WriteEntry;
using mb_engine::model::WriteResult;
namespace writes = mb_ui::writes;

// Shared by the window, the scene canvas and the panel rectangles in draw, so the layouts follow
// when the size changes.
constexpr int width = 1100;
constexpr int height = 760;

// Builds one connected TCP connection to the cold room with two readings and one finished write.
// The flag decides whether the write dialog asks for the register's name. Callers add further
// writes to the copy they get.
mb_engine::shared::EngineState plant(bool live_plant) {
    mb_engine::shared::EngineState live;
    mb_engine::model::ConnectionModel c;
    c.profile.id = "plant";
    c.profile.name = "North plant";
    c.profile.color = "#D95926";
    c.profile.live_plant = live_plant;
    c.profile.transport.value = mb_engine::TcpTransport{};
    auto map = std::make_shared<const mb_core::Map>(mb_core::examples::example_maps().front().second);
    auto unit = mb_engine::model::UnitModel::make("Cold room", "cold-room-controller.mbmap.json", true, 10, 1000, map);
    // Readings are raw 16-bit words, so -20 is stored in two's complement as 65516.
    unit.readings[3] = mb_engine::model::Reading{{static_cast<std::uint16_t>(-20)}, 1};
    unit.readings[7] = mb_engine::model::Reading{{8}, 1};
    c.units.push_back(std::move(unit));
    c.state = ConnState{ConnState::Connected{}};
    // Request 1 sent 30 to register 7 of unit 10 and read back 24, so sent and read words differ.
    // The diverged dialog points to this entry by its request id.
    c.writes.push_back(WriteEntry{{30}, WriteResult{WriteResult::ReadBack{{24}, 4200}}, 1, 0, 7, 0, 10});
    live.connections.push_back(std::move(c));
    live.version = 2;
    return live;
}

// The position of a name is the scene number that draw() receives, so a scene added or moved here
// needs the same change there.
const std::vector<std::string> names = {"write-live-plant", "write-diverged", "delete", "block-and-inspector",
                                        "device-holding", "device-coil", "device-block"};

// Holds the state behind all scenes and rebuilds it in reset(), so pictures do not depend on the
// order in which scenes are drawn. draw() picks the view by scene number and passes it this
// prepared state.
class Look final : public tessel_ui::look::ThemedScenes {
public:
    Look(tessel_ui::Context& ctx, std::string stem, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, names, {float(width), float(height)}) {
        // folder_ is a member of this class, so it exists by the time the constructor body runs;
        // the plugin is therefore built here and not before.
        const auto& dir = folder_.path();
        mb_ui::plugin::PluginOptions options;
        // With no engine running, nothing in the background changes the connections, and the pages
        // show just the state that is filled in by hand.
        options.start_engine = false;
        plugin_.emplace(mb_ui::plugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, options);
    }

private:
    // The scene number is ignored: all state is rebuilt together, whichever scene comes next.
    void reset(int) override { reset(); }

    void draw(tessel_ui::Ui& ui, int scene, int) override {
        // Local to one draw and then dropped: whatever a view queues here reaches no device.
        std::vector<mb_engine::engine::Command> commands;
        std::uint64_t seq = 0;
        if (scene == 0 || scene == 1) {
            auto& dialog = scene == 0 ? editing_ : diverged_;
            writes::WriteEnv env{commands, seq, mb_core::Notation::Modicon, {}};
            // Scene 0 resolves against the live plant and so asks for the name; scene 1 uses the
            // bench copy, which does not.
            writes::show_write_dialog(ui.ctx(), env, dialog, writes::resolve_write(dialog, scene == 0 ? live_plant_ : bench_));
        } else if (scene == 2) {
            halvex_test::CtxFixture f;
            plugin_->show_dialogs(f.ctx, ui);
        } else if (scene >= 4) {
            // Scenes 4 to 6 map to device_views_[0] to [2]; only scene 5 shows the irrigation
            // connection. Scene 3 is what remains for the last branch.
            mb_ui::plugin::ViewCtx host = plugin_->page_ctx();
            ui.child(tessel_ui::Rect({0, 0}, {float(width), float(height)}), [&](tessel_ui::Ui& page) {
                mb_ui::device::show_device(page, host, device_views_[scene - 4], scene == 5 ? "irrigation" : "plant");
            });
        } else {
            ui.child(tessel_ui::Rect({20, 20}, {700, height - 20.0f}), [&](tessel_ui::Ui& left) {
                const auto& c = bench_.connections[0];
                writes::block_write_frame(left, blocks_, {c.profile, c.state, c.units[0], c.writes}, commands, seq);
            });
            ui.child(tessel_ui::Rect({730, 20}, {width - 20.0f, height - 20.0f}), [&](tessel_ui::Ui& right) {
                writes::BitInspectorOutput out;
                writes::bit_inspector_body(right, inspector_input(), out);
            });
        }
    }

    // Both plants are assigned afresh before anything is appended to them. Otherwise the coil
    // writes pushed below would pile up with each reset.
    void reset() {
        live_plant_ = plant(true);
        bench_ = plant(false);
        editing_ = {};
        editing_.connection = "plant";
        editing_.unit = 10;
        editing_.register_index = 3;
        editing_.value_text = "-4.5";
        // Only part of "setpoint", so the picture shows the dialog still waiting for the full
        // name.
        editing_.confirm_text = "setp";
        diverged_ = {};
        diverged_.connection = "plant";
        diverged_.unit = 10;
        diverged_.register_index = 7;
        diverged_.value_text = "30";
        // Matches request 1 in plant(), where 30 was sent and 24 came back. With 8 as the earlier
        // value, the dialog has all three numbers to show.
        diverged_.pending_write = 1;
        diverged_.was = std::vector<std::uint16_t>{8};
        // The verdict counts as already announced, so the scene shows the finished dialog rather
        // than the moment of its announcement.
        diverged_.announced = true;
        blocks_ = {};
        PluginProbe::dialogs(*plugin_).confirmation = mb_ui::plugin::PendingConfirmation{
            "Delete connection",
            "Delete the connection \"North plant\"? Its register maps and recordings stay on disk. The devices themselves are not touched.",
            "Delete", mb_ui::plugin::ModbusAction{mb_ui::plugin::ModbusAction::DeleteConnection{"plant"}}};
        // Two writes to coil 6: request 2 switched it on and was read back, request 3 switches it
        // off and is still pending. The inspector beside the block page draws its history from
        // them.
        bench_.connections[0].writes.push_back(WriteEntry{{1}, WriteResult{WriteResult::ReadBack{{1}, 900}}, 2, 0, 6, 0, 10});
        bench_.connections[0].writes.push_back(WriteEntry{{0}, WriteResult{WriteResult::Pending{}}, 3, 0, 6, 0, 10});
        device_pages();
        coil_.name = "pump_main";
        coil_.kind = mb_core::RegisterKind::Coil;
        coil_.type = mb_core::ValueType::Bool;
        coil_.address = 6;
        coil_.writable = true;
    }
    // The result points into coil_ and bench_ and owns neither, so it must be used before the next
    // reset; draw() builds a new one each time.
    writes::BitInspectorInput inspector_input() {
        writes::BitInspectorInput in;
        in.reg = &coil_;
        in.profile = &bench_.connections[0].profile;
        in.writes = &bench_.connections[0].writes;
        in.unit = 10;
        // The coil still reads on while the write of 0 is under way, in line with the pending
        // request 3.
        in.on = true;
        in.map_name = "irrigation-plc.mbmap.json";
        in.write_in_flight = true;
        in.status = writes::CoilStatus{false, false, "Sending FC05 to unit 10…"};
        return in;
    }
    // The device pages' connections in the plug-in's state (it has no engine): the cold room on TCP
    // with a write of its setpoint read back, and the irrigation PLC with a coil write under way.
    void device_pages() {
        auto& state = PluginProbe::idle_state(*plugin_);
        // Cleared first, since the two connections are appended again on each reset.
        state.connections.clear();
        mb_engine::model::ConnectionModel cold = plant(false).connections[0];
        // Fills only the gaps, with i + 1, so that each row has some value; registers 3 and 7 keep
        // the readings set in plant().
        for (std::size_t i = 0; i < cold.units[0].readings.size(); ++i)
            if (!cold.units[0].readings[i]) cold.units[0].readings[i] = mb_engine::model::Reading{{std::uint16_t(i + 1)}, 1};
        cold.units[0].status = {mb_engine::model::UnitStatus::Answering{}};
        // 65491 is 65536 - 45, the 16-bit form of -45. Sent and read-back words are equal, so this
        // write counts as matching.
        cold.writes.push_back(WriteEntry{{65491}, WriteResult{WriteResult::ReadBack{{65491}, 3100}}, 4, 0, 3, 0, 10});
        // Copied and not moved, because the irrigation connection below starts from the same
        // object.
        state.connections.push_back(cold);

        // Takes over transport, colour and connected state from the cold room; id, name, writes
        // and unit are replaced below.
        mb_engine::model::ConnectionModel irrigation = cold;
        irrigation.profile.id = "irrigation";
        irrigation.profile.name = "Irrigation";
        irrigation.writes.clear();
        const auto maps = mb_core::examples::example_maps();
        const auto plc = std::find_if(maps.begin(), maps.end(), [](const auto& m) { return m.first == "irrigation-plc.mbmap.json"; });
        auto map = std::make_shared<const mb_core::Map>(plc->second);
        irrigation.units[0] = mb_engine::model::UnitModel::make("PLC", plc->first, true, 10, 1000, map);
        irrigation.units[0].status = {mb_engine::model::UnitStatus::Answering{}};
        std::size_t pump = 0;
        // Alternates 0 and 1 so that the coil table shows both states, and notes the index of
        // pump_main on the way.
        for (std::size_t i = 0; i < map->registers.size(); ++i) {
            irrigation.units[0].readings[i] = mb_engine::model::Reading{{std::uint16_t(i % 2)}, 1};
            if (map->registers[i].name == "pump_main") pump = i;
        }
        irrigation.writes.push_back(WriteEntry{{1}, WriteResult{WriteResult::ReadBack{{1}, 900}}, 2, 0, 6, 0, 10});
        irrigation.writes.push_back(WriteEntry{{0}, WriteResult{WriteResult::Pending{}}, 3, 0, 6, 0, 10});
        state.connections.push_back(std::move(irrigation));
        ++state.version;

        device_views_ = {};
        for (auto& v : device_views_) v.unit = 10;
        device_views_[0].selected = 3;  // setpoint
        device_views_[1].device = std::make_shared<mb_ui::device::PageState>();
        device_views_[1].device->table = mb_core::RegisterKind::Coil;
        // Ties the page's coil switch to request 3, the pending entry above, so the inspector
        // shows a write in progress.
        device_views_[1].device->coil = mb_ui::device::CoilWriteTrack{3, pump, false, false};
        device_views_[1].selected = 6;  // pump_main, after the six valves
        device_views_[2].page = mb_ui::device::Page::BlockWrite;
        device_views_[2].block_extra = true;
    }
    tessel_ui::look::LookFolder folder_{"mb-writes-look"};
    std::optional<mb_ui::plugin::ModbusPlugin> plugin_;
    mb_engine::shared::EngineState live_plant_, bench_;
    writes::WriteConfirm editing_, diverged_;
    writes::BlockWriteState blocks_;
    mb_core::Register coil_;
    // One view state for each of the three device scenes, so selection and page in one do not
    // carry over to another.
    std::array<mb_ui::plugin::DeviceViewState, 3> device_views_;
};

}  // namespace

int main(int argc, char** argv) {
    // The runner calls this factory with its own context, output stem and result flag. ok goes on
    // by reference, so the scenes can report through it.
    return tessel_ui::look::run_look(argc, argv, "mb-ui writes look", width, height, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<Look>(ctx, std::move(stem), ok);
    });
}
