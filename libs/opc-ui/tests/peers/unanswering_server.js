// A node-opcua server that takes a request and never answers it, for a client that must not report
// such a request as never carried out.
// Usage: node unanswering_server.js <port> <pkiRoot>
// Endpoint None only, anonymous users. The server's own namespace (ns=1) holds the object "s=Pump"
// under Objects with the method "s=Pump.Start" (no arguments) and the writable Double "s=Pump.Speed".
// A call of the method prints "called", a write of the variable "writing"; neither is ever answered.
// Prints "ready <port>" once it listens; runs until killed.
"use strict";
const path = require("path");
const { OPCUAServer, MessageSecurityMode, SecurityPolicy, OPCUACertificateManager, DataType, Variant } =
    require("node-opcua");

function build(server) {
    const addressSpace = server.engine.addressSpace;
    const ns = addressSpace.getOwnNamespace();
    const pump = ns.addObject({ organizedBy: addressSpace.rootFolder.objects, browseName: "Pump", nodeId: "s=Pump" });
    const start = ns.addMethod(pump, { browseName: "Start", nodeId: "s=Pump.Start", inputArguments: [], outputArguments: [] });
    start.bindMethod((inputs, context, callback) => process.stdout.write("called\n"));
    ns.addVariable({
        componentOf: pump, browseName: "Speed", nodeId: "s=Pump.Speed", dataType: "Double",
        accessLevel: "CurrentRead | CurrentWrite", userAccessLevel: "CurrentRead | CurrentWrite",
        value: {
            get: () => new Variant({ dataType: DataType.Double, value: 0 }),
            set: (variant, callback) => process.stdout.write("writing\n"),
        },
    });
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
        serverInfo: { applicationUri: "urn:halvex:peer:unanswering-server", productUri: "urn:halvex:peer" },
    });
    await server.initialize();
    build(server);
    await server.start();
    process.stdout.write(`ready ${server.endpoints[0].port}\n`);
    const stop = async () => { await server.shutdown(0); process.exit(0); };
    process.on("SIGTERM", stop);
    process.on("SIGINT", stop);
}

main().catch((err) => { process.stderr.write(`${err.stack}\n`); process.exit(1); });
