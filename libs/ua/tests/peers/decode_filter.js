// node-opcua decodes monitoring filters our client encoded, for the filter encoding tests.
// Usage: node decode_filter.js <EventFilter body hex> <DataChangeFilter body hex>
// Prints one JSON line: {"select": [{type, path, attribute}], "where": [{op, operands}], "dataChange": {...}}.
"use strict";
const { BinaryStream, EventFilter, DataChangeFilter } = require("node-opcua");

function decode(Type, hex) {
    const object = new Type();
    object.decode(new BinaryStream(Buffer.from(hex, "hex")));
    return object;
}

function operand(o) {
    if (o.constructor.name === "ElementOperand") return { element: o.index };
    if (o.constructor.name === "LiteralOperand") return { literal: o.value.value.toString() };
    return { other: o.constructor.name };
}

const filter = decode(EventFilter, process.argv[2]);
const change = decode(DataChangeFilter, process.argv[3]);
process.stdout.write(JSON.stringify({
    select: filter.selectClauses.map((c) => ({
        type: c.typeDefinitionId.toString(),
        path: (c.browsePath || []).map((q) => `${q.namespaceIndex}:${q.name}`),
        attribute: c.attributeId,
    })),
    where: (filter.whereClause.elements || []).map((e) => ({ op: e.filterOperator, operands: e.filterOperands.map(operand) })),
    dataChange: { trigger: change.trigger, deadbandType: change.deadbandType, deadbandValue: change.deadbandValue },
}) + "\n");
