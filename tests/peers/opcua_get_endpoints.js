// node-opcua's client asks a server for its endpoints over security None.
// Usage: node opcua_get_endpoints.js <url> [bufferSize] [localeCount]
// With a locale count, GetEndpoints asks for that many locales, which makes its request large.
// Prints one JSON line: {"endpoints":[{"url":..., "policy":..., "mode":...}]} or {"error": ...}.
"use strict";
const { OPCUAClient, MessageSecurityMode, SecurityPolicy } = require("node-opcua");
const { answer } = require("./answer");

async function main() {
    const url = process.argv[2];
    const bufferSize = Number(process.argv[3] || 65536);
    const localeIds = Array(Number(process.argv[4] || 0)).fill("en-US");
    const client = OPCUAClient.create({
        endpointMustExist: false,
        securityMode: MessageSecurityMode.None,
        securityPolicy: SecurityPolicy.None,
        connectionStrategy: { maxRetry: 0 },
        transportSettings: { receiveBufferSize: bufferSize, sendBufferSize: bufferSize },
    });
    try {
        await client.connect(url);
        const endpoints = await client.getEndpoints({ localeIds });
        const servers = await client.findServers();
        await client.disconnect();
        answer({
            endpoints: endpoints.map((e) => ({ url: e.endpointUrl, policy: e.securityPolicyUri, mode: e.securityMode })),
            servers: servers.map((s) => s.applicationUri),
        });
    } catch (err) {
        answer({ error: String(err && err.message || err) }, 1);
    }
}

main();
