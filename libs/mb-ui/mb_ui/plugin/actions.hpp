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
    // Pasted hex text for the decoder page.
    struct OpenInDecoder {
        std::string text;
        friend bool operator==(const OpenInDecoder&, const OpenInDecoder&) = default;
    };
    // Hands a new connection over to another protocol's plug-in (the connection dialog's protocol row).
    struct NewConnectionOf {
        halvex::ProtocolKind kind = halvex::ProtocolKind::Modbus;
        friend bool operator==(const NewConnectionOf&, const NewConnectionOf&) = default;
    };
    // Asks the application to stop its recording of `id`; the engine follows on the next frame.
    struct StopRecording {
        std::string id;
        friend bool operator==(const StopRecording&, const StopRecording&) = default;
    };
    // Opens the application's form for a new project tag on the register at `address`.
    struct AddTag {
        std::string connection;
        halvex::project::ModbusAddress address;
        friend bool operator==(const AddTag&, const AddTag&) = default;
    };
    // Saves `tcp_address` as the TCP address of the stopped simulator `id`; its next start listens there.
    struct SaveSimulatorAddress {
        std::string id;
        std::string tcp_address;
        friend bool operator==(const SaveSimulatorAddress&, const SaveSimulatorAddress&) = default;
    };
    std::variant<StartRemoteSimulator, TogglePolling, SetNotation, OpenConnection, DeleteConnection, OpenInDecoder,
                 NewConnectionOf, StopRecording, AddTag, SaveSimulatorAddress>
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
