// node-opcua's client runs the cases of our server's peer test against a server with the test
// plant, and a service our server does not serve. Usage: node opcua_client_cases.js <url> <password>
// Prints one JSON line with what each case saw, or {"error": ...}.
"use strict";
const {
    OPCUAClient, AttributeIds, DataType, MessageSecurityMode, SecurityPolicy, UserTokenType, RegisterNodesRequest,
} = require("node-opcua");
const { answer } = require("./answer");

const serverNodes = [2259, 2258, 2257, 2267, 2255, 2254, 2261, 2262, 2263, 2264, 2265, 2272, 2294, 11705, 11707,
    11710, 11709, 11714, 12165, 2277, 2278, 2279, 2281, 2285, 2288];

function client() {
    return OPCUAClient.create({
        securityMode: MessageSecurityMode.None, securityPolicy: SecurityPolicy.None, endpointMustExist: false,
        connectionStrategy: { maxRetry: 0 },
    });
}

const names = (result) => result.references.map((r) => r.browseName.name).sort();

async function main() {
    const [url, password] = process.argv.slice(2);
    const out = {};
    const c = client();
    await c.connect(url);
    const session = await c.createSession();
    const ns = (await session.readNamespaceArray()).indexOf("urn:halvex:peer:session");
    out.browse = {
        root: names(await session.browse("i=84")),
        objects: names(await session.browse("i=85")),
        server: names(await session.browse("i=2253")),
    };
    // The types of the standard folders and of a standard method's argument property.
    const types = (result) => result.references.map((r) => `${r.browseName.name}:${r.typeDefinition.toString()}`).sort();
    out.types = { root: types(await session.browse("i=84")), refresh: types(await session.browse("i=3875")) };
    const values = await session.read(serverNodes.map((i) => ({ nodeId: `i=${i}`, attributeId: AttributeIds.Value })));
    out.server_nodes = values.map((v) => ({ status: v.statusCode.value, type: v.value.dataType }));
    const write = async (name, value) => (await session.write({
        nodeId: `ns=${ns};s=${name}`, attributeId: AttributeIds.Value,
        value: { value: { dataType: DataType.Double, value } },
    })).value;
    out.writes = [await write("Setpoint", 42), await write("Setpoint", 420), await write("ReadOnly", 1)];
    const call = async (inputs) => {
        const r = await session.call({
            objectId: `ns=${ns};s=Plant`, methodId: `ns=${ns};s=Add`,
            inputArguments: inputs.map((value) => ({ dataType: DataType.Double, value })),
        });
        return { status: r.statusCode.value, outputs: (r.outputArguments || []).map((a) => a.value) };
    };
    out.calls = [await call([1.5, 2]), await call([1, 2, 3])];
    const start = new Date(Date.UTC(2024, 0, 1, 0, 0, 2));
    const end = new Date(Date.UTC(2024, 0, 1, 0, 0, 5));
    const history = await session.readHistoryValue(`ns=${ns};s=History`, start, end);
    out.history = { status: history.statusCode.value, values: history.historyData.dataValues.map((v) => v.value.value) };
    out.history_refused = (await session.readHistoryValue(`ns=${ns};s=Setpoint`, start, end)).statusCode.value;
    // A service the server does not serve: its fault, and the request handle it echoes.
    const fault = await new Promise((resolve) => session.performMessageTransaction(
        new RegisterNodesRequest({ nodesToRegister: [`ns=${ns};s=Setpoint`] }), (err) => resolve(err)));
    out.unsupported = fault && fault.response
        ? { status: fault.response.responseHeader.serviceResult.value, handle: fault.response.responseHeader.requestHandle,
            sent: fault.request.requestHeader.requestHandle }
        : { error: String(fault) };
    await session.close();
    await c.disconnect();

    const login = async (pass) => {
        const u = client();
        await u.connect(url);
        try {
            const s = await u.createSession({ type: UserTokenType.UserName, userName: "operator", password: pass });
            await s.close();
            return "accepted";
        } catch (err) {
            return String(err.message || err);
        } finally {
            await u.disconnect();
        }
    };
    out.logins = [await login(password), await login("not-" + password)];
    answer(out);
}

main().catch((err) => {
    answer({ error: String(err && err.stack || err) }, 1);
});
