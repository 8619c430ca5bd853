// The window closed while every engine is connected to a peer on loopback and one connection
// records: the shell over the three real plug-ins with their engines (the Modbus bench simulator
// and its TCP client on a port of the test's own, the OPC UA bench server the "sim" command starts
// and connects, the MQTT bench broker its "sim" command starts and connects), quit as the window
// quits. The exit returns within a bound and leaves no engine, simulator or recorder thread
// behind; the recording's files are closed whole (CSV lines ended, pcapng blocks complete, the
// manifest saying complete, listed again by the next start) and the saved files read as they were
// written.
#include "frame/app.hpp"
#include "plugins.hpp"
#include "registry/registry.hpp"

#include <opc_ui/store/profile.hpp>
#include <opc_ui/store/store.hpp>

#include <hvx_test/support.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace halvex;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Long enough for a peer's start on a busy machine under the address sanitizer.
constexpr auto give_up = std::chrono::seconds(30);
// Each engine is told to stop and joined: none of them waits for its own give-up bound (2 s for
// OPC UA, 5 s for Modbus and MQTT) before the window's thread goes on.
constexpr auto exit_bound = std::chrono::seconds(2);

// The threads of the engines and the OPC UA bench server, which run from the start, and of the
// recorders.
const std::vector<std::string> running_threads{"mb-engine", "mqtt-engine", "opc-engine", "opc-sim"};
const std::set<std::string> engine_threads{"mb-engine", "mqtt-engine",  "opc-engine",
                                           "opc-sim",   "opc-recorder", "mqtt-recording"};

// The process's threads by id, with their names.
std::map<std::string, std::string> threads_now() {
    std::map<std::string, std::string> out;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        std::string name = hvx_test::read_text(task.path() / "comm");
        while (!name.empty() && name.back() == '\n') name.pop_back();
        out[task.path().filename().string()] = name;
    }
    return out;
}

// Engine threads that were not there in `before`, by name.
std::set<std::string> engine_threads_since(const std::map<std::string, std::string>& before) {
    std::set<std::string> started;
    for (const auto& [tid, name] : threads_now())
        if (engine_threads.contains(name) && !before.contains(tid)) started.insert(name);
    return started;
}

// A pcapng file walked block by block: how many whole blocks and packets it holds, and whether its
// last block ends exactly at the end of the file.
struct Capture {
    bool whole = false;
    int blocks = 0;
    int packets = 0;
};

std::uint32_t word_at(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

Capture walk_pcapng(const std::string& bytes) {
    constexpr std::uint32_t section_header = 0x0A0D0D0A, enhanced_packet = 6;
    Capture capture;
    std::size_t at = 0;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t type = word_at(bytes, at), length = word_at(bytes, at + 4);
        if (length < 12 || length % 4 != 0 || at + length > bytes.size()) return capture;
        if (word_at(bytes, at + length - 4) != length) return capture;
        if (capture.blocks == 0 && type != section_header) return capture;
        ++capture.blocks;
        if (type == enhanced_packet) ++capture.packets;
        at += length;
    }
    capture.whole = capture.blocks > 0 && at == bytes.size();
    return capture;
}

std::size_t lines_in(const std::string& text) { return std::size_t(std::count(text.begin(), text.end(), '\n')); }

// The files under `root` whose names end with `suffix`.
std::vector<fs::path> files_under(const fs::path& root, std::string_view suffix) {
    std::vector<fs::path> out;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->is_regular_file() && it->path().filename().string().ends_with(suffix)) out.push_back(it->path());
    return out;
}

// The configuration folder the plug-ins read at start, their recordings in it, and never the
// bench's own port 4841.
struct Folders {
    hvx_test::TempDir config;
    hvx_test::ScopedEnv dir{"HALVEX_CONFIG_DIR", config.path().string()};
    hvx_test::ScopedEnv bench_port{"OPC_UI_SIM_PORT", "0"};
    hvx_test::ScopedEnv opc_recordings{"OPC_UI_RECORDINGS_DIR", std::nullopt};
    hvx_test::ScopedEnv mqtt_recordings{"MQTT_UI_RECORDINGS_DIR", std::nullopt};
};

struct Start {
    std::unique_ptr<frame::App> app;
    tessel_ui::testing::Harness harness;

    Start() {
        project::Project project;
        project.name = "Test";
        project.default_file_name = "test.hvx.yaml";
        app = std::make_unique<frame::App>(Registry::build(plugin_factories(), 1'700'000'000'000), std::move(project),
                                           Settings{}, std::nullopt);
        for (int i = 0; i < 3; ++i) frame();
    }
    void frame() {
        harness.frame_raw([&](tessel_ui::Context& ctx) { app->update(ctx); });
    }
    void quit() {
        frame();
        app->on_exit();
    }
    std::size_t plugin(ProtocolKind kind) const { return app->registry().index_of_kind(kind).value(); }
    bool up(std::string_view id) const {
        const ConnectionSummary* row = app->registry().summary(id);
        return row && row->up();
    }
    // Each connection with its link state, for a failure's message.
    std::string states() const {
        std::string out;
        for (const auto& row : app->registry().connections())
            out += fmt::format("{}={} ", row.id, int(row.state));
        return out;
    }
    // Frames, the engines' threads given a moment between them, until `done`; false after `give_up`.
    bool frames_until(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + give_up;
        for (frame(); !done(); frame()) {
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

// What one recorded connection leaves on disk: its recordings folder, the file that shows the
// recording took data (`data`: a CSV with rows, or a capture with packets), and whether the
// recording keeps a manifest; and the recorder's own thread, when it has one.
struct Recorded {
    ProtocolKind kind;
    const char* connection;
    const char* recordings;  // under the configuration folder
    const char* data;        // the ending of the data file's name
    bool manifest;
    const char* recorder;    // none: the recording is written on the engine's thread
};

bool has_data(const fs::path& file) {
    const std::string bytes = hvx_test::read_text(file);
    if (file.extension() == ".pcapng") return walk_pcapng(bytes).packets > 0;
    return lines_in(bytes) >= 2;
}

// Every file a recording wrote reads as closed: text files end their last line, captures end
// with a whole block, a manifest says the recording is complete and when it ended.
void expect_closed(const fs::path& root, bool manifest) {
    for (const auto& file : files_under(root, "")) {
        SCOPED_TRACE(file.string());
        const std::string bytes = hvx_test::read_text(file);
        const std::string name = file.filename().string();
        if (name.ends_with(".csv") || name.ends_with(".txt")) {
            ASSERT_FALSE(bytes.empty());
            EXPECT_EQ(bytes.back(), '\n') << "the last line is whole";
        } else if (name.ends_with(".pcapng")) {
            const Capture capture = walk_pcapng(bytes);
            EXPECT_TRUE(capture.whole) << capture.blocks << " whole blocks of " << bytes.size() << " bytes";
        } else if (name == "recording.json") {
            const auto json = nlohmann::json::parse(bytes, nullptr, false);
            ASSERT_FALSE(json.is_discarded()) << bytes;
            EXPECT_EQ(json.value("state", ""), "complete") << bytes;
            EXPECT_TRUE(json.contains("ended_ms") && json["ended_ms"].is_number()) << bytes;
        }
    }
    EXPECT_EQ(files_under(root, "recording.json").size(), manifest ? 1u : 0u);
}

// The saved files the plug-ins and the shell keep in the configuration folder: every JSON file
// parses, and no save was left half done.
void expect_saved_files_whole(const fs::path& config) {
    for (const auto& file : files_under(config, ".json")) {
        const std::string text = hvx_test::read_text(file);
        EXPECT_FALSE(nlohmann::json::parse(text, nullptr, false).is_discarded()) << file << ":\n" << text;
    }
    EXPECT_EQ(files_under(config, ".tmp"), std::vector<fs::path>{}) << "a save left its temporary file";
}

// The first start saves the Modbus examples; the simulator and its client are then moved from the
// examples' port to one of this test's own, without the serial side, as a user would edit them.
std::string modbus_connections_on(const fs::path& config, std::uint16_t port) {
    {
        Start first;
        first.quit();
    }
    const fs::path file = config / "modbus" / "connections.json";
    std::string text = hvx_test::read_text(file);
    const auto replace = [&](std::string_view from, const std::string& to) {
        const std::size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return at != std::string::npos;
    };
    EXPECT_TRUE(replace("\"127.0.0.1:5020\"", fmt::format("\"127.0.0.1:{}\"", port))) << text;
    EXPECT_TRUE(replace("\"port\": 5020", fmt::format("\"port\": {}", port))) << text;
    EXPECT_TRUE(replace("\"rtu\": true", "\"rtu\": false")) << text;
    hvx_test::write_text(file, text);
    return text;
}

TEST(ExitWhileRecording, EveryEngineJoinsAndTheRecordingIsClosedWhole) {
    const Recorded cases[] = {
        {ProtocolKind::Modbus, "simulator-client", "modbus/recordings", "-readings.csv", false, nullptr},
        {ProtocolKind::OpcUa, "uasim", "recordings", "trace.pcapng", true, "opc-recorder"},
        {ProtocolKind::Mqtt, "mqsim", "mqtt/recordings", "packets.pcapng", true, "mqtt-recording"},
    };
    for (const Recorded& recorded : cases) {
        SCOPED_TRACE(recorded.connection);
        Folders folders;
        const fs::path& config = folders.config.path();
        const std::string modbus_saved = modbus_connections_on(config, hvx_test::reserved_tcp_port());
        if (HasFailure()) return;
        // A saved OPC UA connection, never connected in this run.
        opc_ui::store::Profile kiln;
        kiln.id = "kiln";
        kiln.name = "Kiln";
        kiln.site = "Plant";
        kiln.url = "opc.tcp://127.0.0.1:1/ua";
        const std::string opc_saved = opc_ui::store::workspace_text({"Plant"}, {kiln});
        hvx_test::write_text(config / "opcua" / "workspace.json", opc_saved);
        const auto before = threads_now();

        Start start;
        start.app->queue(frame::act::RunCommand{"retry:simulator-client", start.plugin(ProtocolKind::Modbus)});
        start.app->queue(frame::act::RunCommand{"sim", start.plugin(ProtocolKind::Mqtt)});
        // The OPC UA bench server is listed once it serves; its "sim" then connects to it.
        ASSERT_TRUE(start.frames_until([&] { return start.app->registry().summary("uasim") != nullptr; }));
        start.app->queue(frame::act::RunCommand{"sim", start.plugin(ProtocolKind::OpcUa)});
        const auto every_engine_up = [&] {
            return start.up("simulator") && start.up("simulator-client") && start.up("uasim") && start.up("mqsim");
        };
        ASSERT_TRUE(start.frames_until(every_engine_up)) << "every engine connected to its peer: " << start.states();

        start.app->queue(frame::act::ToggleRecording{std::string(recorded.connection)});
        const fs::path root = config / recorded.recordings;
        const auto recording_took_data = [&] {
            const auto data = files_under(root, recorded.data);
            return start.app->recording() && data.size() == 1 && has_data(data.front());
        };
        ASSERT_TRUE(start.frames_until(recording_took_data)) << "the recording wrote data to " << root;
        ASSERT_EQ(start.app->recording()->first, recorded.connection);
        ASSERT_TRUE(every_engine_up()) << "the other two stay connected";
        std::set<std::string> expected(running_threads.begin(), running_threads.end());
        if (recorded.recorder) expected.insert(recorded.recorder);
        ASSERT_EQ(engine_threads_since(before), expected);

        const auto quitting = Clock::now();
        start.quit();
        const auto took = Clock::now() - quitting;
        EXPECT_LT(took, exit_bound) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        // A joined thread may still be listed for a moment while the kernel lets it go.
        while (!engine_threads_since(before).empty() && Clock::now() < quitting + exit_bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(engine_threads_since(before), std::set<std::string>{}) << "threads left running after the exit";
        start.app.reset();

        expect_closed(root, recorded.manifest);
        expect_saved_files_whole(config);
        EXPECT_EQ(hvx_test::read_text(config / "modbus" / "connections.json"), modbus_saved);
        EXPECT_EQ(hvx_test::read_text(config / "opcua" / "workspace.json"), opc_saved);
        // The simulator's connection, which its start saved.
        const std::string mqtt_text = hvx_test::read_text(config / "mqtt" / "connections.json");
        const auto mqtt = nlohmann::json::parse(mqtt_text, nullptr, false);
        ASSERT_TRUE(mqtt.is_object() && mqtt["connections"].is_array()) << mqtt_text;
        EXPECT_TRUE(std::any_of(mqtt["connections"].begin(), mqtt["connections"].end(), [](const nlohmann::json& c) {
            return c.value("id", "") == "mqsim" && c.value("sim", false);
        })) << mqtt_text;

        // The next start reads the recording back: its plug-in lists it in the Recordings section.
        Start again;
        Protocol* owner = again.app->registry().plugin(again.plugin(recorded.kind));
        EXPECT_TRUE(again.frames_until([&] { return owner->recording_rows().size() == 1; }))
            << owner->recording_rows().size() << " rows";
        again.quit();
    }
}

}  // namespace
