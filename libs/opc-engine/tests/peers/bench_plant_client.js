// node-opcua's client against the bench server: the water plant browsed and read, a setpoint
// written and read back, a backwash refused and started, revised subscription intervals, and the
// simulated alarms on the Server object and the Plant folder: a refresh, the tank alarm raised
// by the server, acknowledged and confirmed.
// Usage: node bench_plant_client.js <url> <user> <password>. Prints one JSON line with what it
// saw, or {"error": ...}.
"use strict";
const {
    OPCUAClient, AttributeIds, TimestampsToReturn, ClientMonitoredItem, DataType, resolveNodeId, BrowseDirection,
    EventFilter, SimpleAttributeOperand, ContentFilter, ContentFilterElement, FilterOperator, ElementOperand,
    LiteralOperand, LocalizedText, Variant, UserTokenType,
} = require("node-opcua");
const { answer } = require("../../../../tests/peers/answer");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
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
        field("BaseEventType", ["SourceName"]), field("ConditionType", [], AttributeIds.NodeId),
        field("AlarmConditionType", ["ActiveState", "Id"]), field("AcknowledgeableConditionType", ["AckedState", "Id"]),
        field("AcknowledgeableConditionType", ["ConfirmedState", "Id"]), field("ConditionType", ["Retain"]),
        field("LimitAlarmType", ["HighLimit"]), field("BaseEventType", ["Severity"]),
        field("ConditionType", ["ClientUserId"]), field("ConditionType", ["Comment"]),
        field("AcknowledgeableConditionType", ["AckedState", "TrueState"]),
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
    const text = (i) => (v(i) && v(i).text !== undefined ? v(i).text : v(i) === undefined ? null : v(i));
    return {
        eventId: v(0) ? Buffer.from(v(0)).toString("hex") : null,
        type: v(1) ? v(1).toString() : null,
        message: text(2),
        source: v(3) === undefined ? null : v(3),
        condition: v(4) ? v(4).toString() : null,
        active: v(5) === undefined ? null : v(5),
        acked: v(6) === undefined ? null : v(6),
        confirmed: v(7) === undefined ? null : v(7),
        retain: v(8) === undefined ? null : v(8),
        high_limit: v(9) === undefined ? null : v(9),
        severity: v(10) === undefined ? null : v(10),
        user: v(11) === undefined ? null : v(11),
        comment: text(12),
        acked_true_text: text(13),
    };
}

async function main() {
    const [url, user, password] = process.argv.slice(2);
    const out = {};
    const client = OPCUAClient.create({ endpointMustExist: false, connectionStrategy: { maxRetry: 1, initialDelay: 100 } });
    await client.connect(url);
    // The run's login is taken; another password is not.
    out.wrong_password = await client.createSession({ type: UserTokenType.UserName, userName: user, password: "lanterns" })
        .then((s) => s.close().then(() => "accepted"), (e) => String(e.message).includes("BadUserAccessDenied") ? "BadUserAccessDenied" : String(e.message));
    const session = await client.createSession({ type: UserTokenType.UserName, userName: user, password });

    // The plant below Objects and the notifier tree below the Server object.
    const names = async (nodeId, referenceTypeId = "HierarchicalReferences") =>
        ((await session.browse({ nodeId, referenceTypeId, browseDirection: BrowseDirection.Forward, includeSubtypes: true, resultMask: 63 })).references || [])
            .map((r) => r.browseName.toString());
    out.objects = await names("i=85");
    out.plant = await names("ns=2;s=Plant", "Organizes");
    out.p101 = await names("ns=2;s=Intake.P101");
    out.server_notifiers = await names("i=2253", "HasNotifier");
    out.plant_sources = await names("ns=2;s=Plant", "HasEventSource");
    out.tank_conditions = await names("ns=2;s=Storage.T301", "HasCondition");
    const typeOf = async (nodeId) =>
        ((await session.browse({ nodeId, referenceTypeId: "HasTypeDefinition", browseDirection: BrowseDirection.Forward, resultMask: 63 })).references || [])
            .map((r) => r.nodeId.toString())[0];
    out.types = {
        speed: await typeOf("ns=2;s=Intake.P101.Speed"), fault: await typeOf("ns=2;s=Intake.P101.FaultCode"),
        running: await typeOf("ns=2;s=Intake.P101.Running"), rtu: await typeOf("ns=2;s=Devices.RTU7"),
        level_high: await typeOf("ns=2;s=Storage.T301.LevelHigh"),
    };

    const read = async (nodeId, attributeId = AttributeIds.Value) => session.read({ nodeId, attributeId });
    const level = "ns=2;s=Storage.T301.Level";
    out.level = {
        data_type: (await read(level, AttributeIds.DataType)).value.value.toString(),
        access: (await read(level, AttributeIds.AccessLevel)).value.value,
        user_access: (await read(level, AttributeIds.UserAccessLevel)).value.value,
        sampling: (await read(level, AttributeIds.MinimumSamplingInterval)).value.value,
        historizing: (await read(level, AttributeIds.Historizing)).value.value,
        description: (await read(level, AttributeIds.Description)).value.value.text,
        display: (await read(level, AttributeIds.DisplayName)).value.value.text,
        browse: (await read(level, AttributeIds.BrowseName)).value.value.toString(),
    };
    const eu = (await read("ns=2;s=Storage.T301.Volume.EngineeringUnits")).value.value;
    const range = (await read("ns=2;s=Storage.T301.Volume.EURange")).value.value;
    out.volume = { unit: eu.displayName.text, unit_id: eu.unitId, namespace: eu.namespaceUri, low: range.low, high: range.high };
    const enums = (await read("ns=2;s=Intake.P101.FaultCode.EnumValues")).value.value;
    out.fault_code = {
        text: (await read("ns=2;s=Intake.P101.FaultCode.ValueAsText")).value.value.text,
        // An Int64 comes as its high and low halves.
        enums: enums.map((e) => [Array.isArray(e.value) ? e.value[1] : Number(e.value), e.displayName.text]),
    };
    const running = await read("ns=2;s=Intake.P102.Running");
    const turbidity = await read("ns=2;s=Filtration.F202.Turbidity");
    out.values = { p102_running: running.value.value, f202_turbidity: turbidity.value.value, f202_status: turbidity.statusCode.value };

    // A write with read-back, clamped to the dosing range.
    const wrote = await session.write({ nodeId: "ns=2;s=Dosing.DosingSetpoint", attributeId: AttributeIds.Value,
        value: { value: { dataType: DataType.Double, value: 5.0 } } });
    out.write = { status: wrote.value, read_back: (await read("ns=2;s=Dosing.DosingSetpoint")).value.value };
    const wrong = await session.write({ nodeId: "ns=2;s=Dosing.DosingSetpoint", attributeId: AttributeIds.Value,
        value: { value: { dataType: DataType.Float, value: 1.0 } } });
    out.write_float = wrong.value;

    // Methods with bad and good arguments.
    const backwash = async (filter, args) => {
        const r = await session.call({ objectId: `ns=2;s=Filtration.${filter}`, methodId: `ns=2;s=Filtration.${filter}.StartBackwash`, inputArguments: args });
        return { status: r.statusCode.value, inputs: (r.inputArgumentResults || []).map((s) => s.value), outputs: (r.outputArguments || []).map((v) => v.value) };
    };
    const u16 = (value) => ({ dataType: DataType.UInt16, value });
    const bool = (value) => ({ dataType: DataType.Boolean, value });
    out.backwash = {
        short: await backwash("F201", [u16(119), bool(true)]),
        good: await backwash("F201", [u16(120), bool(true)]),
        other: await backwash("F202", [u16(300), bool(false)]),
        missing: await backwash("F202", [u16(300)]),
    };
    const stop = await session.call({ objectId: "ns=2;s=Intake.P101", methodId: "ns=2;s=Intake.P101.Stop" });
    out.stop = { status: stop.statusCode.value, running: (await read("ns=2;s=Intake.P101.Running")).value.value };

    // Revised intervals.
    const sub = await session.createSubscription2({ requestedPublishingInterval: 100, requestedMaxKeepAliveCount: 10, requestedLifetimeCount: 100, publishingEnabled: true });
    out.publishing_interval = sub.publishingInterval;
    const item = await sub.monitor({ nodeId: level, attributeId: AttributeIds.Value }, { samplingInterval: 5, queueSize: 1 }, TimestampsToReturn.Both);
    out.sampling = item.monitoringParameters.samplingInterval;

    // The alarms on the Server object and on the Plant folder.
    const alarms = await session.createSubscription2({ requestedPublishingInterval: 250, requestedMaxKeepAliveCount: 10, requestedLifetimeCount: 100, publishingEnabled: true });
    const watch = async (nodeId, list) => {
        const m = ClientMonitoredItem.create(alarms, { nodeId, attributeId: AttributeIds.EventNotifier },
            { samplingInterval: 0, queueSize: 100, discardOldest: true, filter: alarmFilter }, TimestampsToReturn.Neither);
        await new Promise((resolve) => m.once("initialized", resolve));
        m.on("changed", (fields) => list.push(eventOf(fields)));
        return (m.filterResult && m.filterResult.selectClauseResults || []).map((s) => s.value);
    };
    const server_events = [], plant_events = [];
    out.select_results = await watch("i=2253", server_events);
    await watch("ns=2;s=Plant", plant_events);
    const call = async (objectId, methodId, inputArguments) => (await session.call({ objectId, methodId, inputArguments })).statusCode.value;
    out.refresh = await call("i=2782", "i=3875", [{ dataType: DataType.UInt32, value: alarms.subscriptionId }]);
    await waitFor("the end of the refresh", () => server_events.some((e) => e.type === "ns=0;i=2788"));
    out.refreshed = server_events.map((e) => e.type === "ns=0;i=2788" || e.type === "ns=0;i=2787" ? e.message : e.condition);

    // The test's server raises the tank alarm when this setpoint reads 1.
    await session.write({ nodeId: "ns=2;s=Intake.P102.SpeedSetpoint", attributeId: AttributeIds.Value,
        value: { value: { dataType: DataType.Double, value: 1.0 } } });
    const tank = "ns=2;s=Storage.T301.LevelHigh";
    await waitFor("the tank alarm", () => server_events.some((e) => e.condition === tank && e.active));
    await waitFor("the tank alarm on the Plant folder", () => plant_events.some((e) => e.condition === tank && e.active));
    const latest = () => server_events.filter((e) => e.condition === tank).slice(-1)[0];
    out.raised = latest();
    const comment = { dataType: DataType.LocalizedText, value: new LocalizedText({ text: "seen" }) };
    const method = async (id) => {
        const before = server_events.length;
        const status = await call(tank, id, [{ dataType: DataType.ByteString, value: Buffer.from(latest().eventId, "hex") }, comment]);
        if (status === 0) await waitFor("the condition's next event", () => server_events.length > before);
        return status;
    };
    out.methods = {
        confirm_first: await method("i=9113"),
        acknowledge: await method("i=9111"),
        acked: latest(),
        acknowledge_again: await method("i=9111"),
        confirm: await method("i=9113"),
        confirmed: latest(),
        confirm_again: await method("i=9113"),
        stale: await call(tank, "i=9111", [{ dataType: DataType.ByteString, value: Buffer.from("00", "hex") }, comment]),
    };
    out.plant_conditions = [...new Set(plant_events.map((e) => e.condition).filter((c) => c))].sort();
    await sub.terminate();
    await alarms.terminate();
    await session.close();
    await client.disconnect();
    answer(out);
}

main().catch((err) => answer({ error: String(err && err.stack || err) }, 1));
