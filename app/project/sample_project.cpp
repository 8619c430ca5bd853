// The sample project shown when no project of the user's opens: a cold store, a water plant and a
// farm, with the gateway pairs that tie their Modbus registers and OPC UA nodes to MQTT topics.
// The text is exactly what the project writer produces for this content.
#include "project/project.hpp"

namespace halvex::project {

// Returns a complete project file as fixed text, in the format that `parse` reads. Four of its
// pairs tie a Modbus register to a Sparkplug metric, and the fifth ties an OPC UA node to a JSON
// path, so all three address kinds occur. The tags `t301.level` and `irr.flow` belong to no pair.
// An edit must keep to the schema: ids unique within their list, each `source` and `published`
// naming a tag id given here, and labels present only where they differ from the id.
std::string_view sample_text() {
    // The raw string starts right after the parenthesis and ends after a line feed, so the text
    // has no blank first line and its last line is complete. Indentation and line breaks inside it
    // are content: reformatting them would change the file. Quotes need no escaping, but a closing
    // parenthesis directly followed by a double quote would end the literal.
    static constexpr std::string_view text = R"(# Halvex project
version: 1
name: Plant floor
sites:
  - { id: bench, name: Bench }
  - { id: cold, name: Cold storage plant }
  - { id: wtp, name: Water treatment plant }
  - { id: pkg, name: Packaging line 2 }
  - { id: irr, name: Irrigation farm }
tags:
  - id: cr1.temp
    label: cold_room_1.temp
    connection: linea
    unit: 1
    reg: 0
    eu: "°C"
  - id: cr1.temp.mq
    label: cold_room_1.temp@broker
    connection: broker
    topic: spBv1.0/ColdStorage/DDATA/gw-line-a/cold-room-1
    metric: temp_room
    eu: "°C"
  - id: cr3.temp
    label: cold_room_3.temp
    connection: linea
    unit: 3
    reg: 0
    eu: "°C"
  - id: cr3.temp.mq
    label: cold_room_3.temp@broker
    connection: broker
    topic: spBv1.0/ColdStorage/DDATA/gw-line-a/cold-room-3
    metric: temp_room
    eu: "°C"
  - id: cr2.energy
    label: cold_room_2.energy
    connection: linea
    unit: 2
    reg: 12
    eu: kWh
  - id: cr2.energy.mq
    label: cold_room_2.energy@broker
    connection: broker
    topic: spBv1.0/ColdStorage/DDATA/gw-line-a/cold-room-2
    metric: energy_total
    eu: kWh
  - id: ante.temp
    label: antechamber.temp
    connection: linea
    unit: 4
    reg: 0
    eu: "°C"
  - id: ante.temp.mq
    label: antechamber.temp@broker
    connection: broker
    topic: spBv1.0/ColdStorage/DDATA/gw-line-a/antechamber
    metric: temp_room
    eu: "°C"
  - id: p101.speed
    label: intake.p101.speed
    connection: wtp
    node: nsu=urn:example:water-plant;s=Intake.P101.Speed
    eu: r/min
  - id: p101.speed.mq
    label: intake.p101.speed@telemetry
    connection: tele
    topic: wtp/intake/p101
    path: "$.speed"
    eu: r/min
  - id: t301.level
    label: storage.t301.level
    connection: wtp
    node: nsu=urn:example:water-plant;s=Storage.T301.Level
    eu: m
  - id: irr.flow
    label: irrigation.flow
    connection: irr
    unit: 1
    reg: 1
    eu: L/min
pairs:
  - id: g1
    label: Cold room 1 temperature
    source: cr1.temp
    published: cr1.temp.mq
    via: "Line-A edge gateway · Modbus RTU over TCP → Sparkplug B"
    tolerance: 0.1
  - id: g2
    label: Cold room 3 temperature
    source: cr3.temp
    published: cr3.temp.mq
    via: "Line-A edge gateway · Modbus RTU over TCP → Sparkplug B"
    tolerance: 0.1
  - id: g3
    label: Cold room 2 energy
    source: cr2.energy
    published: cr2.energy.mq
    via: "Line-A edge gateway · Modbus RTU over TCP → Sparkplug B"
    tolerance: 0.5
  - id: g4
    label: Antechamber temperature
    source: ante.temp
    published: ante.temp.mq
    via: "Line-A edge gateway · Modbus RTU over TCP → Sparkplug B"
    tolerance: 0.1
  - id: g5
    label: Pump P-101 speed
    source: p101.speed
    published: p101.speed.mq
    via: "SCADA MQTT bridge · OPC UA subscription → JSON every 1 s"
    tolerance: 2
)";
    // The view points at a string literal, so it stays valid for the whole run.
    return text;
}

}  // namespace halvex::project
