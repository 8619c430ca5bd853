// A node-opcua server with <count> Doubles "ns=1;s=V.<i>" (namespace "urn:halvex:bench:values")
// that all take the next number every <periodMs>, for benchmarks that count the changes a client
// receives. Endpoint None at opc.tcp://127.0.0.1:<port>/bench, anonymous users.
// Usage: node opcua_values_server.js <port> <pkiRoot> <count> <periodMs>. Prints "ready <port>" (with
// the port it got when <port> is 0); runs until killed.
"use strict";
const path = require("path");
const { OPCUAServer, OPCUACertificateManager, DataType, Variant } = require("node-opcua");

async function main() {
    const [port, root, count, period] = process.argv.slice(2);
    const server = new OPCUAServer({
        port: Number(port),
        hostname: "127.0.0.1",
        resourcePath: "/bench",
        allowAnonymous: true,
        serverCertificateManager: new OPCUACertificateManager({
            rootFolder: path.join(root, "server-pki"), automaticallyAcceptUnknownCertificate: true,
        }),
    });
    await server.initialize();
    const addressSpace = server.engine.addressSpace;
    const ns = addressSpace.registerNamespace("urn:halvex:bench:values");
    const folder = ns.addFolder(addressSpace.rootFolder.objects, { browseName: "Values" });
    const variables = [];
    for (let i = 0; i < Number(count); ++i)
        variables.push(ns.addVariable({
            componentOf: folder, browseName: `V${i}`, nodeId: `s=V.${i}`, dataType: "Double",
            minimumSamplingInterval: 10, value: new Variant({ dataType: DataType.Double, value: 0 }),
        }));
    let n = 0;
    setInterval(() => {
        ++n;
        for (const v of variables) v.setValueFromSource(new Variant({ dataType: DataType.Double, value: n }));
    }, Number(period));
    await server.start();
    process.stdout.write(`ready ${server.endpoints[0].port}\n`);
}

main().catch((err) => {
    process.stderr.write(String(err && err.stack || err) + "\n");
    process.exit(1);
});
