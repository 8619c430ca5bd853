// A node-opcua server whose address space grows when told to, for browsing a node again.
// Usage: node growing_server.js <port> <pkiRoot>
// Endpoint None only, anonymous users. The server's own namespace (ns=1) holds the folder "s=Plant"
// under Objects with the variable "s=Plant.Level". SIGUSR1 adds the variable "s=Plant.Added" to the
// folder and prints "added". Prints "ready <port>" once it listens; runs until killed.
"use strict";
const path = require("path");
const { OPCUAServer, MessageSecurityMode, SecurityPolicy, OPCUACertificateManager } = require("node-opcua");

function variable(ns, folder, nodeId) {
    return ns.addVariable({ componentOf: folder, browseName: nodeId, nodeId: `s=${nodeId}`, dataType: "Double", value: { dataType: "Double", value: 0 } });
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
        serverInfo: { applicationUri: "urn:halvex:peer:growing-server", productUri: "urn:halvex:peer" },
    });
    await server.initialize();
    const addressSpace = server.engine.addressSpace;
    const ns = addressSpace.getOwnNamespace();
    const plant = ns.addFolder(addressSpace.rootFolder.objects, { browseName: "Plant", nodeId: "s=Plant" });
    variable(ns, plant, "Plant.Level");
    process.on("SIGUSR1", () => {
        variable(ns, plant, "Plant.Added");
        process.stdout.write("added\n");
    });
    await server.start();
    process.stdout.write(`ready ${server.endpoints[0].port}\n`);
    const stop = async () => { await server.shutdown(0); process.exit(0); };
    process.on("SIGTERM", stop);
    process.on("SIGINT", stop);
}

main().catch((err) => { process.stderr.write(`${err.stack}\n`); process.exit(1); });
