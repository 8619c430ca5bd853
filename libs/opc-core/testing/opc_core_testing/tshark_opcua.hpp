// tshark over a trace.pcapng of ours. Link type 147 is Wireshark's "User 0", which it hands to no
// dissector by itself, and its DLT_USER table cannot name the OPC UA dissector (Wireshark 4.0
// registers that one only on TCP port 4840), so the link type is mapped with a few lines of Lua:
// skip the 24-byte chunk header, hand the chunk to the dissector of port 4840.
#pragma once

#include <hvx_test/support.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace tshark_opcua {

inline constexpr std::string_view user0_as_opcua = R"(
local proto = Proto("halvex_chunk_header", "Halvex chunk header")
local opcua = DissectorTable.get("tcp.port"):get_dissector(4840)
function proto.dissector(tvb, pinfo, tree)
  tree:add(proto, tvb(0, 24))
  opcua:call(tvb(24):tvb(), pinfo, tree)
end
DissectorTable.get("wtap_encap"):add(wtap.USER0, proto)
)";

inline bool installed() { return !hvx_test::command_output("command -v tshark").empty(); }

// tshark's output for `capture` with `arguments` (a display filter, "-T fields -e ..."); the Lua
// mapping is written into `scratch`.
inline std::string run(const std::filesystem::path& capture, const std::filesystem::path& scratch,
                       const std::string& arguments) {
    const auto script = scratch / "user0.lua";
    hvx_test::write_text(script, user0_as_opcua);
    return hvx_test::command_output("tshark -n -r '" + capture.string() + "' -X lua_script:'" + script.string() + "' " +
                                    arguments + " 2>/dev/null");
}

}  // namespace tshark_opcua
