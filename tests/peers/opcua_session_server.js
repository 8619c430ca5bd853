// A node-opcua server for the session and service tests of our OPC UA client.
// Usage: node opcua_session_server.js <port> <pkiRoot> <password> [empty-browse-next|empty-continuation-points]
// Endpoints None, Sign and SignAndEncrypt (Basic128Rsa15, Basic256, Basic256Sha256,
// Aes128_Sha256_RsaOaep); anonymous users, the user "operator" with <password>, and user
// certificates (unknown ones are accepted). MaxNodesPerRead is 200.
// Namespace "urn:halvex:peer:session" holds:
//   Scalars/<Type>     one writable variable per built-in type ("ns=1;s=Scalar.<Type>")
//   "ns=1;s=Array.Int32" (Int32[10] = 0..9), "ns=1;s=Matrix.Double" (Double[2][3] = 0..5)
//   Doubles            100 Doubles "ns=1;s=Double.<i>" = i + 0.5, i 0 to 99
//   Many               a folder with 2,500 objects Child0000 ... Child2499
//   Calculator.Add     a method (a Double, b Double) -> (sum Double)
//   "ns=1;s=History.Level"  a historizing Double: 100 values, value i at 2024-01-01T00:00:00Z + i s
// With "empty-browse-next", BrowseNext answers without results.
// With "empty-continuation-points", a Browse or BrowseNext result with no more references carries a
// 0-length continuation point instead of a null one, as some servers send.
// SIGUSR2 drops every client connection and keeps the sessions; prints "dropped <count>".
// SIGHUP stops listening and keeps the open connections, so that a new server can take the port
// before this one ends; prints "suspended".
// The server's own certificate lives under <pkiRoot>/server-pki: another root, another certificate.
// Prints "ready <port>" once it listens, with the port it got when <port> is 0; runs until killed.
"use strict";
const path = require("path");
const {
    OPCUAServer, MessageSecurityMode, SecurityPolicy, OPCUACertificateManager, DataType, Variant, VariantArrayType,
    StatusCodes, BrowseResponse, BrowseNextResponse, coerceNodeId,
} = require("node-opcua");
const { addAggregateSupport } = require("node-opcua-aggregates");

const history_start = Date.UTC(2024, 0, 1);

const scalars = [
    ["Boolean", DataType.Boolean, true],
    ["SByte", DataType.SByte, -5],
    ["Byte", DataType.Byte, 200],
    ["Int16", DataType.Int16, -1234],
    ["UInt16", DataType.UInt16, 54321],
    ["Int32", DataType.Int32, -123456],
    ["UInt32", DataType.UInt32, 3000000000],
    ["Int64", DataType.Int64, [0xFFFFFFFF, 0xFFFFFFFE]],
    ["UInt64", DataType.UInt64, [0x12345678, 0x9ABCDEF0]],
    ["Float", DataType.Float, 1.5],
    ["Double", DataType.Double, 3.25],
    ["String", DataType.String, "h\u00e9llo"],
    ["DateTime", DataType.DateTime, new Date("2024-05-06T07:08:09.123Z")],
    ["Guid", DataType.Guid, "72962B91-FA75-4AE6-8D28-B404DC7DAF63"],
    ["ByteString", DataType.ByteString, Buffer.from([1, 2, 3])],
    ["XmlElement", DataType.XmlElement, "<a>b</a>"],
    ["NodeId", DataType.NodeId, coerceNodeId("ns=1;s=Target")],
    ["ExpandedNodeId", DataType.ExpandedNodeId, coerceNodeId("ns=1;i=42")],
    ["StatusCode", DataType.StatusCode, StatusCodes.BadOutOfRange],
    ["QualifiedName", DataType.QualifiedName, { namespaceIndex: 1, name: "Q" }],
    ["LocalizedText", DataType.LocalizedText, { locale: "en", text: "Hi" }],
];

function build(server) {
    const addressSpace = server.engine.addressSpace;
    const ns = addressSpace.registerNamespace("urn:halvex:peer:session");
    const objects = addressSpace.rootFolder.objects;

    const folder = ns.addFolder(objects, { browseName: "Scalars" });
    for (const [name, dataType, value] of scalars) {
        ns.addVariable({
            componentOf: folder, browseName: name, nodeId: `s=Scalar.${name}`, dataType: DataType[dataType],
            accessLevel: "CurrentRead | CurrentWrite", userAccessLevel: "CurrentRead | CurrentWrite",
            value: new Variant({ dataType, arrayType: VariantArrayType.Scalar, value }),
        });
    }
    const doubles = ns.addFolder(objects, { browseName: "Doubles" });
    for (let i = 0; i < 100; ++i)
        ns.addVariable({
            componentOf: doubles, browseName: `Double${i}`, nodeId: `s=Double.${i}`, dataType: "Double",
            value: new Variant({ dataType: DataType.Double, value: i + 0.5 }),
        });
    ns.addVariable({
        componentOf: folder, browseName: "Int32Array", nodeId: "s=Array.Int32", dataType: "Int32", valueRank: 1,
        arrayDimensions: [10], accessLevel: "CurrentRead | CurrentWrite", userAccessLevel: "CurrentRead | CurrentWrite",
        value: new Variant({ dataType: DataType.Int32, arrayType: VariantArrayType.Array, value: new Int32Array([0, 1, 2, 3, 4, 5, 6, 7, 8, 9]) }),
    });
    ns.addVariable({
        componentOf: folder, browseName: "DoubleMatrix", nodeId: "s=Matrix.Double", dataType: "Double", valueRank: 2,
        arrayDimensions: [2, 3],
        value: new Variant({ dataType: DataType.Double, arrayType: VariantArrayType.Matrix, dimensions: [2, 3], value: new Float64Array([0, 1, 2, 3, 4, 5]) }),
    });

    const many = ns.addFolder(objects, { browseName: "Many", nodeId: "s=Many" });
    for (let i = 0; i < 2500; ++i)
        ns.addObject({ organizedBy: many, browseName: `Child${String(i).padStart(4, "0")}`, nodeId: `s=Child${i}` });

    const calculator = ns.addObject({ organizedBy: objects, browseName: "Calculator", nodeId: "s=Calculator" });
    const add = ns.addMethod(calculator, {
        browseName: "Add", nodeId: "s=Calculator.Add",
        inputArguments: [{ name: "a", dataType: DataType.Double }, { name: "b", dataType: DataType.Double }],
        outputArguments: [{ name: "sum", dataType: DataType.Double }],
    });
    add.bindMethod((inputs, context, callback) => {
        callback(null, {
            statusCode: StatusCodes.Good,
            outputArguments: [{ dataType: DataType.Double, value: inputs[0].value + inputs[1].value }],
        });
    });

    addAggregateSupport(addressSpace);
    const level = ns.addVariable({
        organizedBy: objects, browseName: "Level", nodeId: "s=History.Level", dataType: "Double",
        accessLevel: "CurrentRead | HistoryRead", userAccessLevel: "CurrentRead | HistoryRead",
    });
    addressSpace.installHistoricalDataNode(level, { maxOnlineValues: 1000 });
    for (let i = 0; i < 100; ++i)
        level.setValueFromSource({ dataType: DataType.Double, value: i }, StatusCodes.Good, new Date(history_start + i * 1000));
}

async function main() {
    const port = Number(process.argv[2]);
    const root = process.argv[3];
    const password = process.argv[4];
    const emptyBrowseNext = process.argv[5] === "empty-browse-next";
    const emptyContinuationPoints = process.argv[5] === "empty-continuation-points";
    const server = new OPCUAServer({
        port,
        hostname: "127.0.0.1",
        resourcePath: "/peer",
        securityPolicies: [
            SecurityPolicy.None, SecurityPolicy.Basic128Rsa15, SecurityPolicy.Basic256, SecurityPolicy.Basic256Sha256,
            SecurityPolicy.Aes128_Sha256_RsaOaep,
        ],
        securityModes: [MessageSecurityMode.None, MessageSecurityMode.Sign, MessageSecurityMode.SignAndEncrypt],
        allowAnonymous: true,
        serverCertificateManager: new OPCUACertificateManager({
            rootFolder: path.join(root, "server-pki"), automaticallyAcceptUnknownCertificate: true,
        }),
        userCertificateManager: new OPCUACertificateManager({
            rootFolder: path.join(root, "user-pki"), automaticallyAcceptUnknownCertificate: true,
        }),
        userManager: { isValidUser: (user, given) => user === "operator" && given === password },
        serverCapabilities: { operationLimits: { maxNodesPerRead: 200 } },
        serverInfo: { applicationUri: "urn:halvex:peer:server", productUri: "urn:halvex:peer" },
    });
    await server.initialize();
    build(server);
    if (emptyBrowseNext) {
        server._on_BrowseNextRequest = function (message, channel) {
            this._apply_on_SessionObject(BrowseNextResponse, message, channel, (session, sendResponse) =>
                sendResponse(new BrowseNextResponse({ results: [] })));
        };
    }
    if (emptyContinuationPoints) {
        const apply = server._apply_on_SessionObject.bind(server);
        server._apply_on_SessionObject = (ResponseClass, message, channel, action) => {
            if (ResponseClass !== BrowseResponse && ResponseClass !== BrowseNextResponse)
                return apply(ResponseClass, message, channel, action);
            return apply(ResponseClass, message, channel, (session, sendResponse, sendError) =>
                action(session, (response) => {
                    for (const result of response.results ?? [])
                        if (!result.continuationPoint) result.continuationPoint = Buffer.alloc(0);
                    return sendResponse(response);
                }, sendError));
        };
    }
    await server.start();
    process.stdout.write(`ready ${server.endpoints[0].port}\n`);
    process.on("SIGUSR2", () => {
        let dropped = 0;
        for (const endpoint of server.endpoints)
            for (const channel of endpoint.getChannels()) {
                channel.abruptlyInterrupt();
                ++dropped;
            }
        process.stdout.write(`dropped ${dropped}\n`);
    });
    process.on("SIGHUP", () => {
        server.suspendEndPoints((err) => process.stdout.write(err ? `suspend failed ${err.message}\n` : "suspended\n"));
    });
    const stop = async () => { await server.shutdown(0); process.exit(0); };
    process.on("SIGTERM", stop);
    process.on("SIGINT", stop);
}

main().catch((err) => { console.error(err); process.exit(1); });
