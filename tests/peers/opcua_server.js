// A node-opcua server for the interop tests: security None only, anonymous access.
// Usage: node opcua_server.js <port> [receiveBufferSize] [maxMessageSize] [aliases]
// With aliases, the server also answers as the host names alias-1 ... alias-N: one more endpoint each.
// Prints "ready <port>" once it listens, with the port it got when <port> is 0; runs until killed.
"use strict";
const os = require("os");
const path = require("path");
const fs = require("fs");
const { OPCUAServer, MessageSecurityMode, SecurityPolicy, OPCUACertificateManager } = require("node-opcua");

async function main() {
    const port = Number(process.argv[2]);
    const bufferSize = Number(process.argv[3] || 65536);
    const maxMessageSize = Number(process.argv[4] || 16 * 1024 * 1024);
    const aliases = Array.from({ length: Number(process.argv[5] || 0) }, (_, i) => `alias-${i + 1}`);
    const root = fs.mkdtempSync(path.join(os.tmpdir(), "halvex-peer-"));
    const serverCertificateManager = new OPCUACertificateManager({ rootFolder: path.join(root, "pki"), automaticallyAcceptUnknownCertificate: true });
    const server = new OPCUAServer({
        port,
        hostname: "127.0.0.1",
        alternateHostname: aliases,
        resourcePath: "/peer",
        securityPolicies: [SecurityPolicy.None],
        securityModes: [MessageSecurityMode.None],
        allowAnonymous: true,
        serverCertificateManager,
        serverInfo: { applicationUri: "urn:halvex:peer:server", productUri: "urn:halvex:peer" },
        transportSettings: {
            receiveBufferSize: bufferSize,
            sendBufferSize: bufferSize,
            maxMessageSize,
            maxChunkCount: Math.ceil(maxMessageSize / 8192) + 1,
        },
    });
    await server.start();
    process.stdout.write(`ready ${server.endpoints[0].port}\n`);
    const stop = async () => { await server.shutdown(0); fs.rmSync(root, { recursive: true, force: true }); process.exit(0); };
    process.on("SIGTERM", stop);
    process.on("SIGINT", stop);
}

main().catch((err) => { console.error(err); process.exit(1); });
