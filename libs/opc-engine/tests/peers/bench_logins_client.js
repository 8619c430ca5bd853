// node-opcua's client against the bench on the program's own thread: the endpoints it hands out,
// and a session with each login it offers (anonymous, then the run's user name and password), each
// browsing the Objects folder and reading the server's state.
// Usage: node bench_logins_client.js <url> <user> <password>. Prints one JSON line with what it
// saw, or {"error": ...}.
"use strict";
const { OPCUAClient, MessageSecurityMode, SecurityPolicy, UserTokenType, AttributeIds } = require("node-opcua");

async function trySession(client, identity) {
    const session = await client.createSession(identity);
    try {
        const browsed = await session.browse("ns=0;i=85");
        const state = await session.read({ nodeId: "ns=0;i=2259", attributeId: AttributeIds.Value });
        return {
            objects: browsed.references.map((r) => r.browseName.toString()).sort(),
            state: state.statusCode.name,
            state_value: state.value.value,
        };
    } finally {
        await session.close();
    }
}

(async () => {
    const [url, user, password] = process.argv.slice(2);
    const client = OPCUAClient.create({
        endpointMustExist: false,
        securityMode: MessageSecurityMode.None,
        securityPolicy: SecurityPolicy.None,
        connectionStrategy: { maxRetry: 0 },
    });
    await client.connect(url);
    try {
        const endpoints = await client.getEndpoints();
        const out = { endpoint_urls: [...new Set(endpoints.map((e) => e.endpointUrl))] };
        out.anonymous = await trySession(client, { type: UserTokenType.Anonymous });
        out.user = await trySession(client, { type: UserTokenType.UserName, userName: user, password });
        console.log(JSON.stringify(out));
    } finally {
        await client.disconnect();
    }
})().catch((e) => {
    console.log(JSON.stringify({ error: String(e && e.message ? e.message : e) }));
    process.exit(1);
});
