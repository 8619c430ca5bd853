// The Traffic page of an RTU line (answered polls, an exception, timeouts, a broadcast write) at a
// wide and a narrow window through the real window runner under Xvfb, in both themes. Writes
// "<out>-<scene>.png" with dark and light side by side.
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/traffic/page.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <mb_core/frame.hpp>

#include <tessel_ui/ui.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tessel_ui_testing/look_pictures.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using mb_ui_test::PluginProbe;

namespace {

// The window is as wide as the wide scene. The narrow scene draws into a 600 px child of the same
// window, so one window size serves both.
constexpr int width = 1280;
constexpr int height = 800;
// Scene names and widths run in parallel: draw() looks up scene_width by the scene's index, so a
// new name needs a width at the same place.
const std::vector<std::string> names = {"traffic", "traffic-narrow"};
constexpr float scene_width[] = {1280, 600};

// Appends the CRC of the body low byte first, the order RTU sends it in, so the page reads a
// complete frame.
std::vector<std::uint8_t> rtu(std::vector<std::uint8_t> body) {
    const auto crc = mb_core::frame::crc16(body);
    body.push_back(std::uint8_t(crc & 0xFF));
    body.push_back(std::uint8_t(crc >> 8));
    return body;
}

class Look final : public tessel_ui::look::ThemedScenes {
public:
    Look(tessel_ui::Context& ctx, std::string stem, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, names, {float(width), float(height)}) {
        // The plug-in is built here rather than in the initialiser list because its folders lie in
        // folder_, which exists only after the base class and the members are constructed.
        const auto& dir = folder_.path();
        mb_ui::plugin::PluginOptions options;
        options.start_engine = false;
        // Reports the scan as started without ever running the function it is given, so no scan
        // changes the picture.
        options.spawn_scan = [](std::function<void()>) { return true; };
        plugin_.emplace(mb_ui::plugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, options);
        fill();
    }

private:
    void reset(int) override {}

    void draw(tessel_ui::Ui& ui, int scene, int) override {
        ui.child(tessel_ui::Rect({0, 0}, {scene_width[scene], float(height)}), [&](tessel_ui::Ui& page) {
            mb_ui::plugin::ViewCtx view = plugin_->page_ctx();
            mb_ui::traffic::show_traffic(page, view, state_, "line-1");
        });
    }

    // An RTU line at 9600 8N1 with two units, as the engine would publish it.
    void fill() {
        auto& state = PluginProbe::idle_state(*plugin_);
        mb_engine::model::ConnectionModel c;
        c.profile.id = "line-1";
        c.profile.name = "Line 1";
        mb_engine::RtuTransport line;
        line.path = "/dev/ttyUSB0";
        line.line = {9600, 8, mb_core::Parity::None, 1};
        c.profile.transport = {line};
        c.profile.devices = {{"Boiler", "", std::nullopt, true, 1}, {"Pump skid", "", std::nullopt, true, 2}};
        c.state = {mb_engine::conn::ConnState::Connected{}};
        std::uint64_t t = 1'000'000;
        // Of the 60 frames, 17, 34 and 51 are broadcasts, the ten multiples of 6 time out, 11, 22,
        // 33, 44 and 55 are exceptions, and the other 42 are answered. The conditions do not
        // overlap in this range.
        for (std::uint64_t seq = 1; seq <= 60; ++seq, t += 250'000) {
            mb_engine::FrameRecord f;
            f.seq = seq;
            f.start_us = t;
            f.unit = seq % 3 == 0 ? 2 : 1;
            f.fc = 3;
            f.request = rtu({f.unit, 0x03, 0x00, 0x00, 0x00, 0x0A});
            if (seq % 17 == 0) {
                f.unit = 0;
                f.fc = 6;
                // A broadcast write of 0x01F4 (500) to register address 0x0064 (100). It replaces
                // the read request built above, and no response is set because no unit answers
                // unit 0.
                f.request = rtu({0x00, 0x06, 0x00, 0x64, 0x01, 0xF4});
                f.end_us = t + 9'000;
            } else if (f.unit == 2 && seq % 2 == 0) {
                f.end_us = t + 300'000;
                f.outcome = {mb_engine::FrameOutcome::Timeout{}};
            } else if (seq % 11 == 0) {
                f.fc = 0x83;
                f.response = rtu({f.unit, 0x83, 0x02});
                f.end_us = t + 21'000;
                f.outcome = {mb_engine::FrameOutcome::Exception{2}};
            } else {
                std::vector<std::uint8_t> reply{f.unit, 0x03, 20};
                for (std::uint8_t i = 0; i < 20; ++i) reply.push_back(std::uint8_t(i * 7));
                f.response = rtu(reply);
                // At 9600 8N1 a character takes 1.042 ms, so the 8 request bytes and 25 reply
                // bytes fill about 34.4 ms and leave some 13.8 ms of turnaround.
                f.end_us = t + 48'200;
            }
            c.frames.push_back(std::move(f));
        }
        c.frame_count = c.frames.size();
        state.connections.push_back(std::move(c));
        state.version = 1;
    }

    // Declared before plugin_, so the folder outlives the plug-in that uses it.
    tessel_ui::look::LookFolder folder_{"mb-traffic-look"};
    std::optional<mb_ui::plugin::ModbusPlugin> plugin_;
    mb_ui::traffic::TrafficState state_;
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "mb-ui traffic look", width, height, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<Look>(ctx, std::move(stem), ok);
    });
}
