// The MQTT plug-in's requests to the engine. Every variant but the simulator's names the connection
// id first. Command failures are not answered: they become lines of the engine's event log.
#pragma once

#include <mqtt_engine/session.hpp>
#include <mqtt_engine/session_command.hpp>
#include <mqtt_engine/sim/sim_fault.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

namespace mqtt_engine {

struct SimConfig;  // the bench simulator's settings (the simulator's own code)

struct EngineCommand {
    // Starts a session for the connection, replacing a running one.
    struct StartSession {
        SessionSettings settings;
    };
    struct Disconnect {
        std::string id;
        bool with_will = false;
    };
    // Ends the connection's session, stops its recording and forgets its state.
    struct CloseSession {
        std::string id;
    };
    struct Subscribe {
        std::string id;
        SubRequest request;
    };
    struct Unsubscribe {
        std::string id;
        std::string filter;
    };
    struct Publish {
        std::string id;
        Outgoing outgoing;
        std::uint64_t request = 0;
    };
    struct Rebirth {
        std::string id;
        std::string group;
        std::string node;
        std::uint64_t request = 0;
    };
    struct HoldAcks {
        std::string id;
        bool on = false;
    };
    // Empties the connection's packet list (sequence numbers and counters go on).
    struct ClearPackets {
        std::string id;
    };
    struct StartRecording {
        std::string id;
        std::filesystem::path dir;  // the recordings directory
        std::string name;           // the base of the folder name
    };
    struct StopRecording {
        std::string id;
    };
    // Starts the bench simulator, stopping a running one first.
    struct StartSim {
        std::shared_ptr<const SimConfig> config;
    };
    struct StopSim {};
    // Switches one simulator fault on or off.
    struct SimFault {
        sim::SimFault fault = sim::SimFault::DropSparkplugMessage;
        bool on = false;
    };

    std::variant<StartSession, Disconnect, CloseSession, Subscribe, Unsubscribe, Publish, Rebirth, HoldAcks,
                 ClearPackets, StartRecording, StopRecording, StartSim, StopSim, SimFault>
        value;
};

}  // namespace mqtt_engine
