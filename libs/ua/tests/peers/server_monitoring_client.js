// node-opcua's client against our server's monitored items, one case per run:
//   items     deadband filters and the Status trigger, SetMonitoringMode, SetTriggering;
//   events    the overflow event of a full event queue, method calls on objects they do or do not
//             belong to, and the IsForward of browse results by the result mask;
//   transfer  TransferSubscriptions between sessions of one user, of another user, and anonymous.
// Every wait is for something the server sends, never for a time.
// Usage: node server_monitoring_client.js <url> <case> [password]. Prints one JSON line with what
// it saw, or {"error": ...}.
"use strict";
const {
    OPCUAClient, AttributeIds, TimestampsToReturn, MonitoringMode, DataChangeFilter, DataChangeTrigger, DeadbandType,
    DataType, EventFilter, SimpleAttributeOperand, BrowseDirection, PublishRequest, UserTokenType, LocalizedText,
    resolveNodeId,
} = require("node-opcua");
const { answer } = require("../../../../tests/peers/answer");

const ns = "ns=2;s=";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Waits until `done()` holds; fails after `ms`, which only a broken server reaches.
async function waitFor(what, done, ms = 30000) {
    for (const end = Date.now() + ms; !done();) {
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await sleep(5);
    }
}

async function connect(url) {
    const client = OPCUAClient.create({ endpointMustExist: false, connectionStrategy: { maxRetry: 3, initialDelay: 100 } });
    await client.connect(url);
    return client;
}

const subscribe = (session) => session.createSubscription2({
    requestedPublishingInterval: 50, requestedMaxKeepAliveCount: 10, requestedLifetimeCount: 100, publishingEnabled: true,
});

// A data item whose values collect in `seen[name]`.
async function watch(sub, seen, name, node, filter = null, mode = MonitoringMode.Reporting) {
    seen[name] = [];
    const item = await sub.monitor({ nodeId: ns + node, attributeId: AttributeIds.Value },
        { samplingInterval: 10, queueSize: 10, discardOldest: true, filter }, TimestampsToReturn.Both, mode);
    item.on("changed", (v) => seen[name].push(v.value.value));
    return item;
}

const write = async (session, node, value) =>
    (await session.write({ nodeId: ns + node, attributeId: AttributeIds.Value, value: { value: { dataType: DataType.Double, value } } })).value;
const has = (list, value) => list.includes(value);

async function items(session, out) {
    const seen = {};
    const sub = await subscribe(session);
    const band = (type, value, trigger = DataChangeTrigger.StatusValue) =>
        new DataChangeFilter({ trigger, deadbandType: type, deadbandValue: value });
    await watch(sub, seen, "witness", "Level");
    await watch(sub, seen, "absolute", "Level", band(DeadbandType.Absolute, 5));
    await watch(sub, seen, "percent", "Level", band(DeadbandType.Percent, 5));  // of 0..200: 10
    await watch(sub, seen, "status", "Level", band(DeadbandType.None, 0, DataChangeTrigger.Status));
    await waitFor("the first values", () => seen.witness.length && seen.absolute.length && seen.percent.length && seen.status.length);
    // Each write waits for the witness; the values a band lets pass are waited for as well.
    for (const [value, passes] of [[3, false], [12, true], [15, false], [30, true]]) {
        await write(session, "Level", value);
        await waitFor(`the witness's ${value}`, () => has(seen.witness, value));
        if (passes) await waitFor(`${value} through the bands`, () => has(seen.absolute, value) && has(seen.percent, value));
    }
    const refused = await session.createMonitoredItems({
        subscriptionId: sub.subscriptionId, timestampsToReturn: TimestampsToReturn.Both,
        itemsToCreate: [{
            itemToMonitor: { nodeId: ns + "Other", attributeId: AttributeIds.Value }, monitoringMode: MonitoringMode.Reporting,
            requestedParameters: { clientHandle: 99, samplingInterval: 10, queueSize: 1, filter: band(DeadbandType.Percent, 5) },
        }],
    });
    out.no_range = refused.results[0].statusCode.value;
    for (const name of ["witness", "absolute", "percent", "status"]) out[name] = [...seen[name]];

    // Monitoring modes, on Other.
    await watch(sub, seen, "other", "Other");
    const moded = await watch(sub, seen, "moded", "Other");
    await waitFor("the moded item's first value", () => seen.moded.length === 1);
    out.modes = [(await moded.setMonitoringMode(MonitoringMode.Sampling)).value];
    for (const value of [7, 8]) {
        await write(session, "Other", value);
        await waitFor(`the witness's ${value}`, () => has(seen.other, value));
    }
    out.while_sampling = [...seen.moded];
    out.modes.push((await moded.setMonitoringMode(MonitoringMode.Reporting)).value);
    await waitFor("what Sampling queued", () => has(seen.moded, 8));
    out.modes.push((await moded.setMonitoringMode(MonitoringMode.Disabled)).value);
    for (const value of [9, 10]) {
        await write(session, "Other", value);
        await waitFor(`the witness's ${value}`, () => has(seen.other, value));
    }
    out.modes.push((await moded.setMonitoringMode(MonitoringMode.Reporting)).value);
    await waitFor("the current value after Disabled", () => has(seen.moded, 10));
    out.moded = [...seen.moded];

    // Triggering, on a subscription of its own.
    const triggered = {};
    const sub2 = await subscribe(session);
    const trigger = await watch(sub2, triggered, "trigger", "Level");
    const linked = await watch(sub2, triggered, "linked", "Other", null, MonitoringMode.Sampling);
    await watch(sub2, triggered, "witness", "Other");
    await waitFor("the trigger's first value", () => triggered.trigger.length && triggered.witness.length);
    out.link = (await sub2.setTriggering(trigger, [linked], null)).addResults.map((s) => s.value);
    await write(session, "Other", 20);
    await waitFor("the witness's 20", () => has(triggered.witness, 20));
    out.linked_before = [...triggered.linked];
    await write(session, "Level", 40);
    await waitFor("the trigger's 40", () => has(triggered.trigger, 40));
    await waitFor("the linked item's 20", () => has(triggered.linked, 20));
    out.unlink = (await sub2.setTriggering(trigger, null, [linked])).removeResults.map((s) => s.value);
    await write(session, "Other", 21);
    await waitFor("the witness's 21", () => has(triggered.witness, 21));
    await write(session, "Level", 50);
    await waitFor("the trigger's 50", () => has(triggered.trigger, 50));
    out.linked = triggered.linked;
    await sub.terminate();
    await sub2.terminate();
}

async function events(session, out) {
    const sub = await subscribe(session);
    const field = (name) => new SimpleAttributeOperand({
        typeDefinitionId: resolveNodeId("BaseEventType"), browsePath: [{ namespaceIndex: 0, name }], attributeId: AttributeIds.Value,
    });
    const filter = new EventFilter({ selectClauses: [field("EventType"), field("SourceName"), field("Message")] });
    const item = await sub.monitor({ nodeId: "i=2253", attributeId: AttributeIds.EventNotifier },
        { samplingInterval: 0, queueSize: 2, discardOldest: true, filter }, TimestampsToReturn.Neither);
    const got = [];
    item.on("changed", (fields) => got.push({
        type: fields[0].value ? fields[0].value.toString() : null, source: fields[1].value,
        message: fields[2].value ? fields[2].value.text : null,
    }));
    const call = async (objectId, methodId, inputArguments = []) =>
        (await session.call({ objectId, methodId, inputArguments })).statusCode.value;
    // Five events in one call, into a queue of two: the overflow event, then the last two.
    out.burst = await call(ns + "Plant", ns + "Plant.Burst");
    await waitFor("three events", () => got.length >= 3);
    // A copy: the calls below raise more events into `got`.
    out.events = got.slice();

    const comment = { dataType: DataType.LocalizedText, value: new LocalizedText({ text: "seen" }) };
    const eventId = { dataType: DataType.ByteString, value: Buffer.from("01", "hex") };
    out.calls = {
        own_object: await call(ns + "Plant", ns + "Plant.Burst"),
        other_object: await call("i=85", ns + "Plant.Burst"),
        acknowledge_alarm: await call(ns + "Plant.Alarm", "i=9111", [eventId, comment]),
        acknowledge_plant: await call(ns + "Plant", "i=9111", [eventId, comment]),
        refresh_type: await call("i=2782", "i=3875", [{ dataType: DataType.UInt32, value: sub.subscriptionId }]),
        refresh_server: await call("i=2253", "i=3875", [{ dataType: DataType.UInt32, value: sub.subscriptionId }]),
    };

    const browse = async (resultMask) => {
        const r = await session.browse({ nodeId: "i=85", browseDirection: BrowseDirection.Both, includeSubtypes: true, resultMask });
        return r.references.map((ref) => ref.isForward);
    };
    out.browse = { name_only: await browse(8), with_direction: await browse(63) };
    await sub.terminate();
}

async function transfer(client, out, password) {
    const login = (userName) => client.createSession({ type: UserTokenType.UserName, userName, password });
    const a = await login("operator");
    const b = await login("operator");
    const viewer = await login("viewer");
    const anonymous = await client.createSession();
    const sub = await subscribe(a);
    const seen = {};
    await watch(sub, seen, "level", "Level");
    await waitFor("the first value", () => seen.level.length);
    let told = null;
    sub.on("status_changed", (status) => { told = status.value; });
    const take = async (session) => (await session.transferSubscriptions({
        subscriptionIds: [sub.subscriptionId], sendInitialValues: true,
    })).results[0];
    out.by_viewer = (await take(viewer)).statusCode.value;
    out.by_anonymous = (await take(anonymous)).statusCode.value;
    const moved = await take(b);
    out.moved = moved.statusCode.value;
    out.available = moved.availableSequenceNumbers.length;
    await waitFor("the old session's notice", () => told !== null);
    out.told = told;
    // The new session publishes it: the current value the transfer asked for.
    const response = await new Promise((resolve, reject) =>
        b.publish(new PublishRequest({ subscriptionAcknowledgements: [] }), (err, r) => (err ? reject(err) : resolve(r))));
    out.published = {
        subscription: response.subscriptionId === sub.subscriptionId,
        values: (response.notificationMessage.notificationData || [])
            .flatMap((d) => (d.monitoredItems || []).map((m) => m.value.value.value)),
    };
    for (const s of [a, b, viewer, anonymous]) await s.close(false);
}

async function main() {
    const [url, which, password] = process.argv.slice(2);
    const client = await connect(url);
    const out = {};
    if (which === "transfer") {
        await transfer(client, out, password);
    } else {
        const session = await client.createSession();
        await (which === "items" ? items(session, out) : events(session, out));
        await session.close();
    }
    await client.disconnect();
    answer(out);
}

main().catch((err) => {
    answer({ error: String(err && err.stack || err) }, 1);
});
