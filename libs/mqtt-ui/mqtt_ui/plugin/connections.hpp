// The MQTT plug-in's saved connections as sessions: the one road to a session (with its password
// guard), the state the shell shows for each, and the connections a tab, command or flow has asked
// to connect, so that showing a tab again does not reconnect one the user disconnected. It keeps the
// window ticking while anything is connected.
#pragma once

#include <mqtt_ui/plugin/engine_link.hpp>
#include <mqtt_ui/plugin/secrets.hpp>
#include <mqtt_ui/store/store.hpp>

#include <halvex/records.hpp>

#include <hvx_core/result.hpp>

#include <tessel_ui/context.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::plugin {

// What the connections read and drive of the plug-in's.
struct ConnectionsParts {
    const store::Store& store;
    EngineLink& link;
    Secrets& secrets;
};

class Connections {
public:
    explicit Connections(ConnectionsParts parts) : parts_(std::move(parts)) {}
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    // Starts the session of a saved connection; the error is the text for the user.
    hvx_core::Status connect(std::string_view id);
    // Notes the connection as asked to connect, then connects it.
    hvx_core::Status ask(std::string_view id);
    // Notes the connection as asked to connect (a dialog connects it on its own).
    void note_asked(std::string_view id);
    bool asked(std::string_view id) const;
    // The state the shell shows for a connection (Connecting also while waiting to retry, Serving
    // when up on the bench simulator's connection, Failed when trying again cannot help).
    halvex::LinkState state(std::string_view id);
    // Whether the engine has a live session for a saved connection.
    bool is_connected(std::string_view id) const;
    // Clocks and "last seen" texts move on with the wall clock's seconds while anything is connected.
    void repaint_while_connected(std::uint64_t now_ms, tessel_ui::Context& toolkit);

private:
    ConnectionsParts parts_;
    std::vector<std::string> asked_;  // in the order asked
};

}  // namespace mqtt_ui::plugin
