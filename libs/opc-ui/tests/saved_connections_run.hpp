// The real plug-in over a workspace file written by the test, with the toasts it asks for as short
// texts and the workspace as it is on disk. With `waiting`, the engine's connections never get past
// their first state, so tests decide what the engine's records say.
#pragma once

#include "plugin_run.hpp"
#include "toast_texts.hpp"

#include <opc_ui/store/store.hpp>
#include <opc_ui/store/writer.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_test/support.hpp>

#include <asio/awaitable.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace opc_ui_test {

inline opc_ui::store::Profile lab_profile(std::string id, std::string name, std::string site = "Lab",
                                   opc_ui::store::Login login = opc_ui::store::Anonymous{}) {
    opc_ui::store::Profile p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.site = std::move(site);
    p.url = "opc.tcp://127.0.0.1:4/" + p.id;
    p.policy = "None";
    p.mode = opc_ui::store::SecurityMode::None;
    p.login = std::move(login);
    return p;
}

// The saved "peer" at `url` (a node-opcua server) over Basic256Sha256 with Sign & Encrypt, so that
// its certificate has to be trusted first.
inline opc_ui::store::Profile secured_peer_profile(const std::string& url) {
    opc_ui::store::Profile p = lab_profile("peer", "Peer");
    p.url = url;
    p.policy = "Basic256Sha256";
    p.mode = opc_ui::store::SecurityMode::SignAndEncrypt;
    return p;
}

// A connection that stays in its first state (connecting) and ends as a real one does once the
// engine lets it go: its command channel closes with the engine's sender (at the engine's shutdown,
// or when the connection is deleted). Its commands are read and left unanswered.
inline asio::awaitable<void> connection_that_waits(opc_engine::engine::ConnectionStart start) {
    for (;;) {
        const auto received = co_await hvx_core::async::receive(start.commands);
        if (received.status == hvx_core::RecvStatus::Disconnected) co_return;
    }
}

struct SavedConnectionsRun : PluginRun {
    SavedConnectionsRun(const std::vector<std::string>& sites, const std::vector<opc_ui::store::Profile>& saved) {
        hvx_test::write_text(workspace(), opc_ui::store::workspace_text(sites, saved));
    }
    ~SavedConnectionsRun() {
        if (plugin) plugin->shutdown();
    }
    // Builds the plug-in; `env` and the folder may be changed before.
    void start(bool waiting = true) {
        opc_ui::plugin::PluginOptions o = options();
        if (waiting)
            o.starters.engine = [](opc_engine::engine::StartInputs inputs) {
                inputs.tasks.connection = connection_that_waits;
                return opc_engine::engine::EngineHandle::start(std::move(inputs));
            };
        build(std::move(o));
    }

    std::filesystem::path workspace() const { return dir / "opcua" / "workspace.json"; }
    // Frames until the workspace's writer has nothing left to write or to tell.
    bool writes_done() {
        return frames_until([&] { return opc_ui_test::PluginProbe::workspace_writer(*plugin).idle(opc_ui_test::PluginProbe::live(*plugin).store); });
    }
    // The workspace as the next start would read it, once the writer is done.
    opc_ui::store::File on_disk() {
        EXPECT_TRUE(writes_done());
        auto file = opc_ui::store::load_workspace(workspace());
        return file && *file ? **file : opc_ui::store::File{};
    }
    // A deletion's toast when the workspace may not be written, up to the system's reason.
    std::string save_error_start() const {
        return "Could not delete: Could not save the workspace: " + workspace().string() +
               " could not be read and could not be moved aside (";
    }
    // The toast of a write that failed, up to the system's reason.
    std::string not_saved_start() const {
        return std::string(opc_ui::store::not_saved_title) + ": " + workspace().string() + ": ";
    }
    // From now on no write can succeed, whoever runs the test: the workspace's folder becomes a file.
    void break_workspace_folder() {
        std::filesystem::remove_all(dir / "opcua");
        hvx_test::write_text(dir / "opcua", "not a folder");
    }
    void mend_workspace_folder() {
        std::filesystem::remove(dir / "opcua");
        std::filesystem::create_directories(dir / "opcua");
    }
    // From now on every save is refused at once: the workspace stands for an unread file that
    // cannot be moved aside, since its folder is a file.
    void refuse_saves() {
        break_workspace_folder();
        opc_ui_test::PluginProbe::live(*plugin).store.unread_in_place = workspace();
    }

    // The toasts asked for so far as "title: detail", and then none.
    std::vector<std::string> take_toasts() { return toast_texts(std::exchange(host.requests, {})); }
    // Performs the queue, hands the requests over and returns the toasts among them.
    std::vector<std::string> perform() {
        opc_ui_test::PluginProbe::apply(*plugin);
        opc_ui_test::PluginProbe::flush_requests(*plugin, host.ctx);
        return take_toasts();
    }
};

}  // namespace opc_ui_test
