// What a page, a menu or a confirmation asks of the Modbus plug-in beyond engine commands: the user
// actions carried out after drawing and the consent question that queues one.
#pragma once

#include <mb_core/notation.hpp>

#include <halvex/project_records.hpp>
#include <halvex/protocol.hpp>

#include <string>
#include <variant>

namespace mb_ui::plugin {

// A user action queued by a view, a menu or a confirmation, applied after drawing.
struct ModbusAction {
    // Starts a simulator whose bind address is not loopback, once the user agreed to it.
    struct StartRemoteSimulator {
        std::string id;
        friend bool operator==(const StartRemoteSimulator&, const StartRemoteSimulator&) = default;
    };
    struct TogglePolling {
        friend bool operator==(const TogglePolling&, const TogglePolling&) = default;
    };
    struct SetNotation {
        mb_core::Notation notation = mb_core::Notation::ZeroBased;
        friend bool operator==(const SetNotation&, const SetNotation&) = default;
    };
    // Connects the connection and opens its first pages.
    struct OpenConnection {
        std::string id;
        friend bool operator==(const OpenConnection&, const OpenConnection&) = default;
    };
    struct DeleteConnection {
        std::string id;
        friend bool operator==(const DeleteConnection&, const DeleteConnection&) = default;
    };
    // Asks the application to stop its recording of `id`; the engine follows on the next frame.
    struct StopRecording {
        std::string id;
        friend bool operator==(const StopRecording&, const StopRecording&) = default;
    };
    // Saves `tcp_address` as the TCP address of the stopped simulator `id`; its next start listens there.
    struct SaveSimulatorAddress {
        std::string id;
        std::string tcp_address;
        friend bool operator==(const SaveSimulatorAddress&, const SaveSimulatorAddress&) = default;
    };
    std::variant<StartRemoteSimulator, TogglePolling, SetNotation, OpenConnection, DeleteConnection, StopRecording,
                 SaveSimulatorAddress>
        value;
    friend bool operator==(const ModbusAction&, const ModbusAction&) = default;
};

// A question the dialog layer asks before an operation that needs the user's consent.
struct PendingConfirmation {
    std::string title;
    std::string message;
    std::string confirm;  // the confirm button's caption
    ModbusAction action;  // queued when confirmed
};

}  // namespace mb_ui::plugin
