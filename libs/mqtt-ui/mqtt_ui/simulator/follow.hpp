// The bench simulator's start and its connection. Starting asks the engine for the bench broker;
// once the broker listens, the frame step points the simulator's connection at its port, saves it,
// connects it, shows it in the explorer and opens its simulator tab. It owns the broker's port (the
// engine's simulator starter writes it) and whether a start waits for its connection; the rest it
// works on belongs to the plug-in and is handed in by reference.
#pragma once

#include <mqtt_ui/store/store.hpp>

#include <mqtt_engine/engine.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/result.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mqtt_ui::simulator {

// What the follow reads and changes of the plug-in's.
struct FollowParts {
    store::Store& store;
    const std::optional<mqtt_engine::engine::EngineHandle>& engine;
    // Starts the session of a saved connection and notes that it was asked for.
    std::function<hvx_core::Status(const std::string& id)> connect;
    // A notice for the end of this frame, with `glyph`.
    std::function<void(std::string title, std::string detail, std::string_view glyph)> raise;
};

class Follow {
public:
    explicit Follow(FollowParts parts) : parts_(std::move(parts)) {}
    Follow(const Follow&) = delete;
    Follow& operator=(const Follow&) = delete;

    // Asks the engine for the bench broker; its connection follows once the broker listens.
    void start();
    // "Start the MQTT simulator": starts the bench broker, or when it runs connects and reveals the
    // simulator's saved connection.
    void start(halvex::PluginCtx& ctx);
    // The frame's turn: the simulator's connection made once the broker's port is known.
    void step(halvex::PluginCtx& ctx);
    // The bench broker's port, once it listens.
    std::optional<std::uint16_t> port() const;
    // Where the engine's simulator starter writes the port.
    const std::shared_ptr<std::atomic<std::uint32_t>>& port_cell() const { return port_; }

private:
    FollowParts parts_;
    std::shared_ptr<std::atomic<std::uint32_t>> port_ = std::make_shared<std::atomic<std::uint32_t>>(0);
    bool requested_ = false;
    bool connected_ = false;
};

}  // namespace mqtt_ui::simulator
