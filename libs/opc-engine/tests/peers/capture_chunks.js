// Writes the hex of chunks node-opcua sends, for the chunk inspection fixtures: its client's
// ActivateSession request with a user name and a clear-text password, and its server's Publish
// responses (one with data changes, one keep-alive). Client and server talk through a relay in
// this process that cuts the byte streams into chunks by their declared sizes.
// Usage, from the repository: NODE_PATH=tests/peers/node_modules node libs/opc-engine/tests/peers/capture_chunks.js
// (prints one "name hex" line per chunk among node-opcua's own log lines, then ends).
"use strict";
const net = require("net");
const os = require("os");
const path = require("path");
const fs = require("fs");
const opcua = require("node-opcua");

function chunker(onChunk) {
    let pending = Buffer.alloc(0);
    return (data) => {
        pending = Buffer.concat([pending, data]);
        while (pending.length >= 8) {
            const size = pending.readUInt32LE(4);
            if (pending.length < size) break;
            onChunk(pending.subarray(0, size));
            pending = pending.subarray(size);
        }
    };
}

async function main() {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), "halvex-capture-"));
    const serverCertificateManager = new opcua.OPCUACertificateManager({ rootFolder: path.join(root, "pki"), automaticallyAcceptUnknownCertificate: true });
    // The relay's port is known first, so that the server can advertise it.
    const relay = net.createServer();
    await new Promise((r) => relay.listen(0, "127.0.0.1", r));
    const relayPort = relay.address().port;
    const server = new opcua.OPCUAServer({
        port: 0, hostname: "127.0.0.1", resourcePath: "/peer",
        advertisedEndpoints: `opc.tcp://127.0.0.1:${relayPort}/peer`,
        securityPolicies: [opcua.SecurityPolicy.None], securityModes: [opcua.MessageSecurityMode.None],
        allowAnonymous: true, serverCertificateManager,
        userManager: { isValidUser: (user, password) => user === "operator" && password === "plain-secret" },
    });
    await server.start();
    // The option that offers a clear-text user-name policy on None endpoints does not reach the
    // endpoints in this node-opcua release: add the policy to them by hand.
    for (const e of server.endpoints[0].endpointDescriptions())
        if (e.securityPolicyUri === opcua.SecurityPolicy.None)
            e.userIdentityTokens.push(new opcua.UserTokenPolicy({ policyId: "username_unsecure", tokenType: opcua.UserTokenType.UserName }));
    const serverPort = server.endpoints[0].port;
    const found = {};
    let itemGone = false;
    relay.on("connection", (client) => {
        const upstream = net.connect(serverPort, "127.0.0.1");
        client.on("data", chunker((c) => {
            if (c.subarray(0, 4).toString() === "MSGF" && c.length >= 28 && c.readUInt16LE(26) === 467 && !found.activate)
                found.activate = c.toString("hex");
            upstream.write(c);
        }));
        upstream.on("data", chunker((c) => {
            if (c.subarray(0, 4).toString() === "MSGF" && c.length >= 28 && c.readUInt16LE(26) === 829) {
                // Once the only item is gone, what comes are keep-alives.
                if (itemGone && !found.keepalive) found.keepalive = c.toString("hex");
                if (!found.publish) found.publish = c.toString("hex");
            }
            client.write(c);
        }));
        client.on("close", () => upstream.destroy());
        upstream.on("close", () => client.destroy());
        client.on("error", () => {});
        upstream.on("error", () => {});
    });
    const url = `opc.tcp://127.0.0.1:${relayPort}/peer`;
    const client = opcua.OPCUAClient.create({ endpointMustExist: false, securityMode: opcua.MessageSecurityMode.None,
                                              securityPolicy: opcua.SecurityPolicy.None, connectionStrategy: { maxRetry: 0 } });
    await client.connect(url);
    const session = await client.createSession({ type: opcua.UserTokenType.UserName, userName: "operator", password: "plain-secret" });
    const sub = await session.createSubscription2({ requestedPublishingInterval: 100, requestedMaxKeepAliveCount: 2, publishingEnabled: true });
    const item = await sub.monitor({ nodeId: "i=2258", attributeId: opcua.AttributeIds.Value },
                                   { samplingInterval: 100, queueSize: 1 }, opcua.TimestampsToReturn.Both);
    for (let i = 0; i < 100 && !(found.publish && found.keepalive); ++i) {
        if (found.publish && !itemGone) {
            await item.terminate().catch(() => {});
            await new Promise((r) => setTimeout(r, 300));  // a data change still under way
            itemGone = true;
        }
        await new Promise((r) => setTimeout(r, 100));
    }
    for (const name of ["activate", "publish", "keepalive"]) process.stdout.write(`${name} ${found[name] || ""}\n`);
    await session.close().catch(() => {});
    await client.disconnect().catch(() => {});
    relay.close();
    await server.shutdown(0);
    fs.rmSync(root, { recursive: true, force: true });
    process.exit(0);
}

main().catch((err) => { console.error(err); process.exit(1); });
