// node-opcua's client building its event filter the way alarm clients do: it browses our
// server's AlarmConditionType and its supertypes for their fields, subscribes to the Server
// object's events with every field it found, and waits for the first condition event.
// Usage: node event_type_fields_client.js <url>. Prints one JSON line
// {"fields": [...], "select_results": [...], "event": {field: value}}, or {"error": ...}.
"use strict";
const {
    OPCUAClient, AttributeIds, TimestampsToReturn, ClientMonitoredItem, DataType, extractConditionFields,
    constructEventFilter,
} = require("node-opcua");
const { answer } = require("../../../../tests/peers/answer");

// A field's value as JSON: byte strings in hex, node ids and texts as strings; null fields left out.
function plain(variant) {
    const v = variant.value;
    if (variant.dataType === DataType.Null) return undefined;
    if (Buffer.isBuffer(v)) return v.toString("hex");
    if (variant.dataType === DataType.NodeId) return v.toString();
    if (variant.dataType === DataType.LocalizedText) return v.text;
    if (variant.dataType === DataType.DateTime) return v.toISOString();
    return v;
}

async function main() {
    const [url] = process.argv.slice(2);
    const client = OPCUAClient.create({ endpointMustExist: false, connectionStrategy: { maxRetry: 3 } });
    await client.connect(url);
    const session = await client.createSession();
    const fields = await extractConditionFields(session, "AlarmConditionType");
    const subscription = await session.createSubscription2({
        requestedPublishingInterval: 100, requestedMaxKeepAliveCount: 10, requestedLifetimeCount: 100,
        publishingEnabled: true,
    });
    const item = ClientMonitoredItem.create(subscription, { nodeId: "i=2253", attributeId: AttributeIds.EventNotifier },
        { samplingInterval: 0, queueSize: 100, discardOldest: true, filter: constructEventFilter(fields) },
        TimestampsToReturn.Neither);
    const event = new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error("no event within 20 s")), 20000);
        item.on("changed", (values) => {
            clearTimeout(timer);
            resolve(values);
        });
    });
    await new Promise((resolve) => item.once("initialized", resolve));
    const out = {
        fields,
        select_results: ((item.filterResult && item.filterResult.selectClauseResults) || []).map((s) => s.value),
        event: {},
    };
    const values = await event;
    fields.forEach((name, i) => {
        const value = values[i] && plain(values[i]);
        if (value !== undefined) out.event[name] = value;
    });
    await subscription.terminate();
    await session.close();
    await client.disconnect();
    answer(out);
}

main().catch((err) => {
    answer({ error: String((err && err.stack) || err) }, 1);
});
