// The recordings flow of the frame update. The record toggle: the application names the connection
// being recorded; the flow starts a recording when the name appears, stops it when the name goes,
// and tells the user once how the recording ended (or that it never started). The library: the
// recordings folder is listed on a worker every 10 s, and soon after a recording ends; recordings
// opened in a view are read on workers of their own. Nothing here touches the disk on the UI thread.
// It owns the pending recording and the shelf; the rest it works on belongs to the plug-in and is
// handed in by reference.
#pragma once

#include <mqtt_ui/recordings/shelf.hpp>
#include <mqtt_ui/store/store.hpp>

#include <mqtt_engine/engine.hpp>

#include <halvex/plugin_ctx.hpp>
#include <halvex/protocol.hpp>

#include <tessel_ui/context.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mqtt_ui::recordings {

// What the flow reads and uses of the plug-in's.
struct FlowParts {
    const store::Store& store;
    const std::optional<mqtt_engine::engine::EngineHandle>& engine;
    const std::filesystem::path& folder;  // the recordings folder
    // Connections whose connect waits for their saved password.
    const std::multiset<std::string, std::less<>>& password_reads;
    // Starts the session of a connection that has none; a refusal shows when the recording does not start.
    std::function<void(const std::string& id)> connect;
    // A toast with the protocol's icon.
    std::function<void(halvex::PluginCtx& ctx, std::string title, std::string detail)> notice;
    recordings::RecordingsShelf::Spawn spawn;
    std::function<std::chrono::steady_clock::time_point()> clock;  // monotonic
};

class Flow {
public:
    explicit Flow(FlowParts parts) : parts_(std::move(parts)) {}
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;

    // The frame's turn: the record toggle followed, the folder's listing and the opened recordings'
    // loads taken, and a repaint asked for while any of them is on its way.
    void step(halvex::PluginCtx& ctx, tessel_ui::Context& toolkit);
    // The connection's saved password arrived: a recording waiting for its session is asked for now.
    void password_arrived(std::string_view id);
    // Opens a recording folder for the recording view: starts its loader unless it is already open.
    void open(const std::filesystem::path& folder) { shelf_.open(folder, parts_.spawn); }
    // The palette's rows: every listed recording, with the one in progress.
    std::vector<halvex::ProtocolAction> rows() const;

    const recordings::RecordingsShelf& shelf() const { return shelf_; }
    recordings::RecordingsShelf& shelf() { return shelf_; }

private:
    struct Pending {
        std::string id;
        std::chrono::steady_clock::time_point asked;
        std::uint64_t now_ms = 0;
    };

    void follow_toggle(halvex::PluginCtx& ctx);
    void start(halvex::PluginCtx& ctx, const std::string& id);
    // Sends the pending recording's start to the engine and waits for its status from now on.
    void ask();
    void watch(halvex::PluginCtx& ctx);
    void end(halvex::PluginCtx& ctx, std::string title, std::string detail);

    FlowParts parts_;
    std::optional<Pending> pending_;
    std::optional<std::string> done_for_;
    recordings::RecordingsShelf shelf_;
};

}  // namespace mqtt_ui::recordings
