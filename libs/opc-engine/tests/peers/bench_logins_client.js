// node-opcua's client against the bench on the program's own thread: the endpoints it hands out,
// and a session with each login it offers (anonymous on the None endpoint, the run's user name and
// password on the SignAndEncrypt one), each browsing the Objects folder and reading the server's
// state; and whether the user name is taken on the None endpoint, where the bench offers none.
// Usage: node bench_logins_client.js <url> <user> <password> <pkiRoot>. Prints one JSON line with
// what it saw, or {"error": ...}.
"use strict";
const { OPCUAClient, MessageSecurityMode, SecurityPolicy, UserTokenType, AttributeIds } = require("node-opcua");
const { encryptedClient } = require("../../../../tests/peers/encrypted_client");
const { answer } = require("../../../../tests/peers/answer");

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

async function refusal(client, identity) {
    try {
        const session = await client.createSession(identity);
        await session.close();
        return "accepted";
    } catch (e) {
        return String(e && e.message ? e.message : e);
    }
}

(async () => {
    const [url, user, password, root] = process.argv.slice(2);
    const client = OPCUAClient.create({
        endpointMustExist: false,
        securityMode: MessageSecurityMode.None,
        securityPolicy: SecurityPolicy.None,
        connectionStrategy: { maxRetry: 0 },
    });
    const secured = encryptedClient(root);
    const userName = { type: UserTokenType.UserName, userName: user, password };
    await client.connect(url);
    let out;
    try {
        const endpoints = await client.getEndpoints();
        out = { endpoint_urls: [...new Set(endpoints.map((e) => e.endpointUrl))] };
        out.anonymous = await trySession(client, { type: UserTokenType.Anonymous });
        out.user_over_none = await refusal(client, userName);
        await secured.connect(url);
        try {
            out.user = await trySession(secured, userName);
        } finally {
            await secured.disconnect();
        }
    } finally {
        await client.disconnect();
    }
    answer(out);
})().catch((e) => answer({ error: String(e && e.message ? e.message : e) }, 1));
