// tshark over a trace.pcapng of ours, read with the Wireshark script the program ships
// (tools/wireshark/halvex_opcua_trace.lua): link type 147 is Wireshark's "User 0", which it hands to
// no dissector by itself, and Wireshark 4.0 registers its OPC UA dissector only on TCP port 4840;
// the script shows each packet's 24-byte record header and hands the chunk to that dissector.
#pragma once

#include <hvx_test/support.hpp>

#include <filesystem>
#include <string>

namespace tshark_opcua {

inline const std::filesystem::path script = HVX_WIRESHARK_SCRIPT;

inline bool installed() { return !hvx_test::command_output("command -v tshark").empty(); }

// tshark's output for `capture` with `arguments` (a display filter, "-T fields -e ...").
inline std::string run(const std::filesystem::path& capture, const std::string& arguments) {
    return hvx_test::command_output("tshark -n -r '" + capture.string() + "' -X lua_script:'" + script.string() + "' " +
                                    arguments + " 2>/dev/null");
}

}  // namespace tshark_opcua
