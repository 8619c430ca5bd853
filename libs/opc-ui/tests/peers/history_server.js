// A node-opcua server whose variables keep a history with known timestamps, for the history page's
// reads, paging and exports.
// Usage: node history_server.js <port> <pkiRoot>
// Endpoint None only, anonymous users. Namespace "urn:halvex:peer:history" holds:
//   "s=History.Level"  a historizing Double: 120 values, value i at 2024-01-01T00:00:00Z + t(i) s,
//                      t(i) = i for i < 60 and i + 30 from i = 60 on (a 31 s step: a gap)
//   "s=History.Note"   a historizing String: "=1+1" at +0 s, "plain" at +1 s, "-2" at +2 s
// Prints "release <count>" for every HistoryRead that gives continuation points back, with the
// number of points given; "ready <port>" once it listens; runs until killed.
"use strict";
const path = require("path");
const { OPCUAServer, MessageSecurityMode, SecurityPolicy, OPCUACertificateManager, DataType, StatusCodes } =
    require("node-opcua");
const { addAggregateSupport } = require("node-opcua-aggregates");

const history_start = Date.UTC(2024, 0, 1);

function historizing(ns, addressSpace, nodeId, dataType) {
    const variable = ns.addVariable({
        organizedBy: addressSpace.rootFolder.objects, browseName: nodeId, nodeId: `s=${nodeId}`, dataType,
        accessLevel: "CurrentRead | HistoryRead", userAccessLevel: "CurrentRead | HistoryRead",
    });
    addressSpace.installHistoricalDataNode(variable, { maxOnlineValues: 1000 });
    return variable;
}

function build(server) {
    const addressSpace = server.engine.addressSpace;
    const ns = addressSpace.registerNamespace("urn:halvex:peer:history");
    addAggregateSupport(addressSpace);
    const level = historizing(ns, addressSpace, "History.Level", "Double");
    for (let i = 0; i < 120; ++i) {
        const at = history_start + (i < 60 ? i : i + 30) * 1000;
        level.setValueFromSource({ dataType: DataType.Double, value: i }, StatusCodes.Good, new Date(at));
    }
    const note = historizing(ns, addressSpace, "History.Note", "String");
    ["=1+1", "plain", "-2"].forEach((text, i) =>
        note.setValueFromSource({ dataType: DataType.String, value: text }, StatusCodes.Good,
            new Date(history_start + i * 1000)));
}

async function main() {
    const port = Number(process.argv[2]);
    const root = process.argv[3];
    const server = new OPCUAServer({
        port,
        hostname: "127.0.0.1",
        resourcePath: "/peer",
        securityPolicies: [SecurityPolicy.None],
        securityModes: [MessageSecurityMode.None],
        allowAnonymous: true,
        serverCertificateManager: new OPCUACertificateManager({
            rootFolder: path.join(root, "server-pki"), automaticallyAcceptUnknownCertificate: true,
        }),
        serverInfo: { applicationUri: "urn:halvex:peer:history-server", productUri: "urn:halvex:peer" },
    });
    await server.initialize();
    build(server);
    server.on("request", (request) => {
        if (request.schema.name === "HistoryReadRequest" && request.releaseContinuationPoints)
            process.stdout.write(`release ${(request.nodesToRead || []).length}\n`);
    });
    await server.start();
    process.stdout.write(`ready ${server.endpoints[0].port}\n`);
    const stop = async () => { await server.shutdown(0); process.exit(0); };
    process.on("SIGTERM", stop);
    process.on("SIGINT", stop);
}

main().catch((err) => { process.stderr.write(`${err.stack}\n`); process.exit(1); });
