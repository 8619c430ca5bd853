-- Opens the trace.pcapng of a Halvex OPC UA recording in Wireshark or tshark:
--
--     wireshark -X lua_script:tools/wireshark/halvex_opcua_trace.lua trace.pcapng
--     tshark -X lua_script:tools/wireshark/halvex_opcua_trace.lua -r trace.pcapng
--
-- (or copy this file into ~/.local/lib/wireshark/plugins/ to have it loaded every time).
--
-- The trace's packets have link type 147 (User 0), which Wireshark hands to no dissector by
-- itself, and its OPC UA dissector is registered on TCP port 4840 only. Each packet is a 24-byte
-- record header, then one plaintext OPC UA chunk. This script shows the header's fields under
-- "Halvex chunk record" (display filter "halvex"), names the sender and receiver in the Source and
-- Destination columns ("Halvex", "Server"), and hands the chunk to the OPC UA dissector.
-- The record header, all numbers little-endian:
--
--     0  version 1                 1  flags: +1 received (else sent by Halvex),
--     2  zero, 2 bytes                +2 the token id is present, +4 the wire size is present
--     4  secure channel id         8  token id or 0           12  sequence number
--    16  request id               20  size on the wire or 0
--
-- The packet's time stamp is the time the chunk was sent or received.

local header_size = 24
local received_flag, token_flag, wire_size_flag = 0x01, 0x02, 0x04

local record = Proto("halvex", "Halvex chunk record")

local fields = {
    version = ProtoField.uint8("halvex.version", "Version", base.DEC),
    flags = ProtoField.uint8("halvex.flags", "Flags", base.HEX),
    direction = ProtoField.uint8("halvex.direction", "Direction", base.DEC,
                                 { [0] = "Sent by Halvex", [1] = "Received" }, received_flag),
    has_token = ProtoField.bool("halvex.flags.token", "Token id present", 8, nil, token_flag),
    has_wire_size = ProtoField.bool("halvex.flags.wire_size", "Wire size present", 8, nil, wire_size_flag),
    reserved = ProtoField.uint16("halvex.reserved", "Reserved", base.HEX),
    channel = ProtoField.uint32("halvex.channel", "Secure channel id", base.DEC),
    token = ProtoField.uint32("halvex.token", "Token id", base.DEC),
    sequence = ProtoField.uint32("halvex.sequence", "Sequence number", base.DEC),
    request = ProtoField.uint32("halvex.request", "Request id", base.DEC),
    wire_size = ProtoField.uint32("halvex.wire_size", "Size on the wire", base.DEC),
}
record.fields = fields

local too_short = ProtoExpert.new("halvex.too_short", "Shorter than the 24-byte record header",
                                  expert.group.MALFORMED, expert.severity.ERROR)
local unknown_version = ProtoExpert.new("halvex.unknown_version", "Record header version not known (1 is)",
                                        expert.group.UNDECODED, expert.severity.WARN)
record.experts = { too_short, unknown_version }

local opcua = DissectorTable.get("tcp.port"):get_dissector(4840)
    or error("Wireshark's OPC UA dissector is not on TCP port 4840, where this script looks for it")

function record.dissector(tvb, pinfo, tree)
    pinfo.cols.protocol = "Halvex"
    local item = tree:add(record, tvb(0, math.min(tvb:len(), header_size)))
    if tvb:len() < header_size then
        item:add_proto_expert_info(too_short)
        pinfo.cols.info = "Record header cut short"
        return
    end
    item:add(fields.version, tvb(0, 1))
    if tvb(0, 1):uint() ~= 1 then
        item:add_proto_expert_info(unknown_version)
        pinfo.cols.info = "Record header of an unknown version"
        return
    end
    local flags = tvb(1, 1):uint()
    local flag_item = item:add(fields.flags, tvb(1, 1))
    flag_item:add(fields.direction, tvb(1, 1))
    flag_item:add(fields.has_token, tvb(1, 1))
    flag_item:add(fields.has_wire_size, tvb(1, 1))
    item:add_le(fields.reserved, tvb(2, 2))
    item:add_le(fields.channel, tvb(4, 4))
    if bit.band(flags, token_flag) ~= 0 then item:add_le(fields.token, tvb(8, 4)) end
    item:add_le(fields.sequence, tvb(12, 4))
    item:add_le(fields.request, tvb(16, 4))
    if bit.band(flags, wire_size_flag) ~= 0 then item:add_le(fields.wire_size, tvb(20, 4)) end
    local received = bit.band(flags, received_flag) ~= 0
    item:append_text(received and ", Received" or ", Sent by Halvex")
    pinfo.cols.src = received and "Server" or "Halvex"
    pinfo.cols.dst = received and "Halvex" or "Server"
    if tvb:len() > header_size then opcua:call(tvb(header_size):tvb(), pinfo, tree) end
end

DissectorTable.get("wtap_encap"):add(wtap_encaps.USER0, record)
