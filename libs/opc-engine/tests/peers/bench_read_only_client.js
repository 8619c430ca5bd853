// node-opcua's client against a read-only bench, on every endpoint the bench lists: an anonymous
// session tries every change the bench has (the three setpoints, the pumps' Start and Stop, the
// filters' backwash, the condition methods of both alarms), then reads the setpoints back; the
// bench's login then writes one setpoint where the endpoint offers it.
// Usage: node bench_read_only_client.js <url> <user> <password> <pkiRoot>. Prints one JSON line
// with what it saw, or {"error": ...}.
"use strict";
const path = require("path");
const {
    OPCUAClient, MessageSecurityMode, UserTokenType, AttributeIds, DataType, LocalizedText, OPCUACertificateManager,
} = require("node-opcua");
const { answer } = require("../../../../tests/peers/answer");

const setpoints = ["Intake.P101.SpeedSetpoint", "Intake.P102.SpeedSetpoint", "Dosing.DosingSetpoint"];
const u16 = (value) => ({ dataType: DataType.UInt16, value });
const bool = (value) => ({ dataType: DataType.Boolean, value });
const plantCalls = [
    ["Intake.P101", "Intake.P101.Stop", []], ["Intake.P101", "Intake.P101.Start", []],
    ["Intake.P102", "Intake.P102.Start", []], ["Intake.P102", "Intake.P102.Stop", []],
    ["Filtration.F201", "Filtration.F201.StartBackwash", [u16(300), bool(true)]],
    ["Filtration.F202", "Filtration.F202.StartBackwash", [u16(300), bool(false)]],
];
const conditions = ["Storage.T301.LevelHigh", "Devices.RTU7.CommLoss"];
const conditionMethods = { acknowledge: "i=9111", confirm: "i=9113", add_comment: "i=9029" };

const writeOf = (name, value) => ({ nodeId: `ns=2;s=${name}`, attributeId: AttributeIds.Value,
    value: { value: { dataType: DataType.Double, value } } });

async function changes(session) {
    const out = { writes: {}, calls: {} };
    for (const name of setpoints) out.writes[name] = (await session.write(writeOf(name, 1.0))).value;
    for (const [object, method, inputArguments] of plantCalls)
        out.calls[method] = (await session.call({ objectId: `ns=2;s=${object}`, methodId: `ns=2;s=${method}`, inputArguments })).statusCode.value;
    const eventId = { dataType: DataType.ByteString, value: Buffer.alloc(16) };
    const comment = { dataType: DataType.LocalizedText, value: new LocalizedText({ text: "seen" }) };
    for (const condition of conditions)
        for (const [label, methodId] of Object.entries(conditionMethods))
            out.calls[`${condition}.${label}`] = (await session.call({ objectId: `ns=2;s=${condition}`, methodId,
                inputArguments: [eventId, comment] })).statusCode.value;
    out.read_back = {};
    for (const name of setpoints) {
        const read = await session.read({ nodeId: `ns=2;s=${name}`, attributeId: AttributeIds.Value });
        out.read_back[name] = { status: read.statusCode.value, value: read.value.value };
    }
    return out;
}

async function onEndpoint(url, endpoint, root, login) {
    const client = OPCUAClient.create({
        endpointMustExist: false,
        securityMode: endpoint.securityMode,
        securityPolicy: endpoint.securityPolicyUri,
        clientCertificateManager: new OPCUACertificateManager({
            rootFolder: path.join(root, "client-pki"),
            automaticallyAcceptUnknownCertificate: true,
        }),
        connectionStrategy: { maxRetry: 0 },
    });
    await client.connect(url);
    try {
        const out = { policy: endpoint.securityPolicyUri.split("#")[1], mode: MessageSecurityMode[endpoint.securityMode] };
        const anonymous = await client.createSession({ type: UserTokenType.Anonymous });
        try {
            Object.assign(out, await changes(anonymous));
        } finally {
            await anonymous.close();
        }
        if ((endpoint.userIdentityTokens || []).some((t) => t.tokenType === UserTokenType.UserName)) {
            const user = await client.createSession({ type: UserTokenType.UserName, userName: login.user, password: login.password });
            try {
                out.login_write = (await user.write(writeOf("Dosing.DosingSetpoint", 1.5))).value;
            } finally {
                await user.close();
            }
        }
        return out;
    } finally {
        await client.disconnect();
    }
}

(async () => {
    const [url, user, password, root] = process.argv.slice(2);
    const discovery = OPCUAClient.create({ endpointMustExist: false, connectionStrategy: { maxRetry: 0 } });
    await discovery.connect(url);
    const endpoints = await discovery.getEndpoints();
    await discovery.disconnect();
    const out = { endpoints: [] };
    for (const endpoint of endpoints) out.endpoints.push(await onEndpoint(url, endpoint, root, { user, password }));
    answer(out);
})().catch((e) => answer({ error: String(e && e.stack ? e.stack : e) }, 1));
