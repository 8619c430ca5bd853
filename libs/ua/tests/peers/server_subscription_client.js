// node-opcua's client against our server's subscriptions: revised intervals, values pushed by
// the server's test tick, an event subscription on the Server object, ConditionRefresh,
// Acknowledge and Confirm, and the Republish node-opcua sends after it reconnected to a server
// that withheld one Publish response and dropped the connection.
// Usage: node server_subscription_client.js <url>. Prints one JSON line with what it saw, or {"error": ...}.
"use strict";
const {
    OPCUAClient, AttributeIds, TimestampsToReturn, ClientMonitoredItem, DataType, Variant, resolveNodeId,
    EventFilter, SimpleAttributeOperand, ContentFilter, ContentFilterElement, FilterOperator, ElementOperand,
    LiteralOperand, LocalizedText,
} = require("node-opcua");
const { answer } = require("../../../../tests/peers/answer");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Waits until `done()` holds; fails after `ms`.
async function waitFor(what, done, ms = 30000) {
    for (const end = Date.now() + ms; !done();) {
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await sleep(20);
    }
}

function field(type, path, attributeId = AttributeIds.Value) {
    return new SimpleAttributeOperand({
        typeDefinitionId: resolveNodeId(type),
        browsePath: path.map((name) => ({ namespaceIndex: 0, name })),
        attributeId,
    });
}

function ofType(type) {
    return new ContentFilterElement({
        filterOperator: FilterOperator.OfType,
        filterOperands: [new LiteralOperand({ value: new Variant({ dataType: DataType.NodeId, value: resolveNodeId(type) }) })],
    });
}

const alarmFilter = new EventFilter({
    selectClauses: [
        field("BaseEventType", ["EventId"]), field("BaseEventType", ["EventType"]), field("BaseEventType", ["Message"]),
        field("ConditionType", [], AttributeIds.NodeId), field("AlarmConditionType", ["ActiveState", "Id"]),
        field("AcknowledgeableConditionType", ["AckedState", "Id"]),
        field("AcknowledgeableConditionType", ["ConfirmedState", "Id"]), field("BaseEventType", ["NoSuchField"]),
    ],
    whereClause: new ContentFilter({
        elements: [
            new ContentFilterElement({ filterOperator: FilterOperator.Or, filterOperands: [new ElementOperand({ index: 1 }), new ElementOperand({ index: 2 })] }),
            ofType("AlarmConditionType"),
            new ContentFilterElement({ filterOperator: FilterOperator.Or, filterOperands: [new ElementOperand({ index: 3 }), new ElementOperand({ index: 4 })] }),
            ofType("RefreshStartEventType"),
            ofType("RefreshEndEventType"),
        ],
    }),
});

function eventOf(fields) {
    const v = (i) => fields[i] && fields[i].value;
    return {
        eventId: v(0) ? Buffer.from(v(0)).toString("hex") : null,
        type: v(1) ? v(1).toString() : null,
        message: v(2) ? v(2).text : null,
        condition: v(3) ? v(3).toString() : null,
        active: v(4) === undefined ? null : v(4),
        acked: v(5) === undefined ? null : v(5),
        confirmed: v(6) === undefined ? null : v(6),
        missing: fields[7] ? fields[7].dataType : null,
    };
}

async function main() {
    const [url] = process.argv.slice(2);
    const client = OPCUAClient.create({
        endpointMustExist: false,
        connectionStrategy: { maxRetry: 20, initialDelay: 100, maxDelay: 300 },
    });
    const out = { values: [], sequences: [], events: [], reconnected: 0 };
    client.on("after_reconnection", () => { out.reconnected += 1; });
    await client.connect(url);
    const session = await client.createSession();
    const sub = await session.createSubscription2({
        requestedPublishingInterval: 100, requestedLifetimeCount: 600, requestedMaxKeepAliveCount: 200,
        maxNotificationsPerPublish: 0, publishingEnabled: true, priority: 1,
    });
    out.publishing_interval = sub.publishingInterval;
    out.subscription_ids = [sub.subscriptionId];
    // Every data message with its sequence number: a republished one arrives late but in its place.
    const messages = [];
    sub.on("raw_notification", (m) => {
        if ((m.notificationData || []).length) messages.push(m);
    });
    const fast = await sub.monitor({ nodeId: "ns=2;s=Counter", attributeId: AttributeIds.Value },
        { samplingInterval: 0, queueSize: 1000, discardOldest: true }, TimestampsToReturn.Both);
    const slow = await sub.monitor({ nodeId: "ns=2;s=Slow", attributeId: AttributeIds.Value },
        { samplingInterval: 10, queueSize: 1, discardOldest: true }, TimestampsToReturn.Both);
    out.sampling = [fast.monitoringParameters.samplingInterval, slow.monitoringParameters.samplingInterval];
    const fastHandle = fast.monitoringParameters.clientHandle;

    const alarms = await session.createSubscription2({ requestedPublishingInterval: 250, requestedMaxKeepAliveCount: 10, requestedLifetimeCount: 100, publishingEnabled: true });
    const events = ClientMonitoredItem.create(alarms, { nodeId: "i=2253", attributeId: AttributeIds.EventNotifier },
        { samplingInterval: 0, queueSize: 100, discardOldest: true, filter: alarmFilter }, TimestampsToReturn.Neither);
    await new Promise((resolve) => events.once("initialized", resolve));
    out.select_results = (events.filterResult && events.filterResult.selectClauseResults || []).map((s) => s.value);
    events.on("changed", (fields) => out.events.push(eventOf(fields)));

    // The server withholds one response and drops the connection meanwhile; node-opcua
    // reconnects, reactivates the session and republishes what it missed; publishing goes on.
    await waitFor("the reconnection", () => out.reconnected > 0);
    const seen = messages.length;
    await waitFor("messages after the reconnection", () => messages.length >= seen + 3);
    await waitFor("the condition's event", () => out.events.some((e) => e.condition));
    out.events_before_refresh = out.events.length;
    const call = async (objectId, methodId, inputArguments) =>
        (await session.call({ objectId, methodId, inputArguments })).statusCode.value;
    out.refresh = await call("i=2782", "i=3875", [{ dataType: DataType.UInt32, value: alarms.subscriptionId }]);
    await waitFor("the end of the refresh", () => out.events.some((e) => e.type === "ns=0;i=2788"));
    const latest = () => out.events.filter((e) => e.condition).slice(-1)[0];
    const condition = latest().condition;
    const comment = { dataType: DataType.LocalizedText, value: new LocalizedText({ text: "seen" }) };
    // A method that succeeds raises the condition's next event: the next call quotes it.
    const ack = async (method) => {
        const id = Buffer.from(latest().eventId, "hex");
        const before = out.events.length;
        const status = await call(condition, method, [{ dataType: DataType.ByteString, value: id }, comment]);
        if (status === 0) await waitFor("the condition's next event", () => out.events.length > before);
        return status;
    };
    out.methods = {
        confirm_first: await ack("i=9113"),
        acknowledge: await ack("i=9111"),
        acknowledge_again: await ack("i=9111"),
        confirm: await ack("i=9113"),
        confirm_again: await ack("i=9113"),
        stale_event_id: await call(condition, "i=9111", [{ dataType: DataType.ByteString, value: Buffer.from("00", "hex") }, comment]),
    };
    out.subscription_ids.push(sub.subscriptionId);
    messages.sort((a, b) => a.sequenceNumber - b.sequenceNumber);
    for (const m of messages) {
        out.sequences.push(m.sequenceNumber);
        for (const data of m.notificationData)
            for (const item of data.monitoredItems || [])
                if (item.clientHandle === fastHandle) out.values.push(item.value.value.value);
    }
    await sub.terminate();
    await alarms.terminate();
    await session.close();
    await client.disconnect();
    answer(out);
}

main().catch((err) => {
    answer({ error: String(err && err.stack || err) }, 1);
});
