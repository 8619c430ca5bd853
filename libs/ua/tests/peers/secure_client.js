// node-opcua's client opens a secured channel and asks for the endpoints over it.
// Usage: node secure_client.js <url> <policyName> <mode: Sign|SignAndEncrypt> <pkiRoot>
// Accepts the server's certificate. Prints one JSON line: {"endpoints": n, "policy": ...} or {"error": ...}.
"use strict";
const path = require("path");
const { OPCUAClient, MessageSecurityMode, SecurityPolicy, OPCUACertificateManager } = require("node-opcua");
const { answer } = require("../../../../tests/peers/answer");

async function main() {
    const [url, policy, mode, root] = process.argv.slice(2);
    const clientCertificateManager = new OPCUACertificateManager({
        rootFolder: path.join(root, "client-pki"),
        automaticallyAcceptUnknownCertificate: true,
    });
    const client = OPCUAClient.create({
        applicationName: "HalvexPeerClient",
        applicationUri: "urn:halvex:peer:client",
        endpointMustExist: false,
        securityMode: MessageSecurityMode[mode],
        securityPolicy: SecurityPolicy[policy],
        clientCertificateManager,
        connectionStrategy: { maxRetry: 0, initialDelay: 100, maxDelay: 200 },
    });
    try {
        await client.connect(url);
        const endpoints = await client.getEndpoints();
        const servers = await client.findServers();
        await client.disconnect();
        answer({ endpoints: endpoints.length, servers: servers.map((s) => s.applicationUri) });
    } catch (err) {
        answer({ error: String(err && err.message || err) }, 1);
    }
}

main();
