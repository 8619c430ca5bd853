// The connection dialog through the real window runner under Xvfb, in both themes: the General page
// of a new connection, the Network page with check messages and a passed test, the SSH tunnel page
// with a first-seen bastion key waiting for the user, and the serial port page with scanned
// adapters; and the transfer dialog with an import preview. Writes "<out>-<scene>.png" with dark and light side by side, for a person to look at.
#include <mb_ui/connection_dialog/dialog.hpp>
#include <mb_ui/transfer/dialog.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <tessel_ui_testing/look_pictures.hpp>


#include <halvex_testing/mock_protocol.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using mb_ui_test::PluginProbe;

namespace {

using mb_ui::connection_dialog::NewConnDialog;
using mb_ui::connection_dialog::Section;

constexpr int width = 1000;
constexpr int height = 720;
const std::vector<std::string> names = {"conn-general", "conn-network", "conn-ssh", "conn-serial", "transfer-import"};

NewConnDialog scene_dialog(int scene) {
    mb_ui::connection_dialog::ConnectionForm f;
    f.name = scene == 0 ? "" : "Cold rooms, line B";
    if (scene == 1 || scene == 2) {
        f.transport_choice = mb_ui::connection_dialog::TransportKind::ModbusTcp;
        f.host = scene == 1 ? "plc 01" : "10.0.8.20";
        f.port = "502";
        f.new_units = "1";
        f.timeout_ms = 1000;
    }
    if (scene == 2) {
        f.ssh = {true, "bastion.example.com", "22", "eng", true, "~/.ssh/id_ed25519", "", "", false, false};
    }
    if (scene == 3) f.serial_path = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0";
    NewConnDialog d = NewConnDialog::open(std::move(f));
    d.scanned = true;  // no real scan in a picture
    if (scene == 1) {
        d.section = Section::Endpoint;
        d.messages = mb_ui::connection_dialog::check_form(d.form);
        d.test.state = mb_ui::connection_dialog::TestRun::Done{mb_ui::connection_dialog::TestOutcome{"Connected", "3 ms", true, false}};
    } else if (scene == 2) {
        d.section = Section::SshTunnel;
        mb_ui::connection_dialog::TestOutcome o{"New host key for bastion.example.com:22", "SHA256:q3Xv1mGk0Yb9m8sWc0c2bQj3n6u1JxF6m6Q2mVQe4tA", false, false};
        o.new_key = mb_ui::connection_dialog::NewHostKey{"bastion.example.com:22", o.detail};
        d.test.state = mb_ui::connection_dialog::TestRun::Done{o};
    } else if (scene == 3) {
        d.section = Section::Endpoint;
        mb_ui::connection_dialog::SerialPortEntry ftdi;
        ftdi.path = d.form.serial_path;
        ftdi.device = "/dev/ttyUSB0";
        ftdi.label = "FT232R USB UART";
        ftdi.usb_id = "0403:6001";
        ftdi.manufacturer = "FTDI";
        ftdi.serial_number = "A10K3XYZ";
        ftdi.latency_timer_ms = 16;
        mb_ui::connection_dialog::SerialPortEntry ch340;
        ch340.path = "/dev/ttyUSB1";
        ch340.device = "/dev/ttyUSB1";
        ch340.label = "USB serial";
        ch340.usb_id = "1a86:7523";
        ch340.no_access = true;
        d.ports = {ftdi, ch340};
    }
    return d;
}

mb_ui::transfer::TransferDialog transfer_scene(const mb_ui::store::ConnectionStore& store) {
    // More entries than the list shows on a 720-point window: the list scrolls, the buttons stay.
    std::string text = R"({"type":"Pellam Connections","version":1,"connections":[
        {"name":"Boiler house","site":"s","color":"c","transport":{"type":"tcp","host":"10.0.0.7","port":502}},
        {"name":"Chiller","site":"s","color":"c","transport":{"type":"tcp","host":"10.0.0.8","port":502},
         "devices":[{"name":"C","map_file":"chiller.mbmap.json","unit":2}]},
        7)";
    for (const char* name : {"Cold room 1", "Cold room 2", "Dock doors", "Compressors", "Roof units", "Pump house"})
        text += std::string(R"(,{"name":")") + name + R"(","site":"s","color":"c","transport":{"type":"tcp","host":"10.0.0.9","port":502}})";
    text += "]}";
    mb_ui::transfer::TransferDialog d;
    auto read = mb_ui::transfer::read_text(text, std::nullopt);
    d.preview = mb_ui::transfer::build_preview("connections.json", std::move(read->entries), store);
    d.last_export = std::pair{std::size_t(2), std::filesystem::path("/home/eng/Documents/connections.json")};
    d.include_secrets = true;
    return d;
}

class Look final : public tessel_ui::look::ThemedScenes {
public:
    Look(tessel_ui::Context& ctx, std::string stem, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, names, {float(width), float(height)}) {
        const auto& dir = folder_.path();
        mb_ui::plugin::PluginOptions options;
        options.start_engine = false;
        plugin_.emplace(mb_ui::plugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, options);
        mb_ui_test::PluginProbe::host(*plugin_).follow_sites(std::vector<halvex::project::ProjectSite>{{"bench", "Bench"}, {"cold", "Cold storage plant"}});
        // Another connection on the FTDI adapter: its row shows the "in use by" pill with its dot.
        mb_engine::ConnectionProfile boiler;
        boiler.id = "boiler-bus";
        boiler.name = "Boiler bus";
        boiler.color = "#C9912C";
        mb_engine::RtuTransport rtu;
        rtu.path = "/dev/ttyUSB0";
        boiler.transport.value = rtu;
        PluginProbe::store(*plugin_).connections.push_back(boiler);
    }

private:
    void reset(int scene) override {
        if (scene < 4) PluginProbe::dialogs(*plugin_).connection = scene_dialog(scene);
        else {
            PluginProbe::dialogs(*plugin_).connection.reset();
            PluginProbe::dialogs(*plugin_).transfer = transfer_scene(PluginProbe::store(*plugin_));
        }
    }

    void draw(tessel_ui::Ui& ui, int, int) override {
        halvex_test::CtxFixture f;
        plugin_->show_dialogs(f.ctx, ui);
    }

    tessel_ui::look::LookFolder folder_{"mb-dialogs-look"};
    std::optional<mb_ui::plugin::ModbusPlugin> plugin_;
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "mb-ui dialogs look", width, height, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<Look>(ctx, std::move(stem), ok);
    });
}
