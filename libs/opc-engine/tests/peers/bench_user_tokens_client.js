// node-opcua's client on the bench's None endpoint: the user token policies it offers there, and
// a session with the user name, with the user certificate and with another certificate.
// Usage: node bench_user_tokens_client.js <url> <user> <password> <cert.der> <key.pem> <other.der> <other-key.pem>
// Prints one JSON line with what it saw, or {"error": ...}.
"use strict";
const fs = require("fs");
const { OPCUAClient, MessageSecurityMode, SecurityPolicy, UserTokenType, AttributeIds } = require("node-opcua");
const { answer } = require("../../../../tests/peers/answer");

// "Good" when the session opened and read the server's state, else why it did not.
async function attempt(client, identity) {
    try {
        const session = await client.createSession(identity);
        const state = await session.read({ nodeId: "ns=0;i=2259", attributeId: AttributeIds.Value });
        await session.close();
        return state.statusCode.name;
    } catch (err) {
        return "refused: " + String(err && err.message || err);
    }
}

const certificateUser = (cert, key) => ({
    type: UserTokenType.Certificate,
    certificateData: fs.readFileSync(cert),
    privateKey: fs.readFileSync(key, "utf8"),
});

async function main() {
    const [url, user, password, cert, key, otherCert, otherKey] = process.argv.slice(2);
    const client = OPCUAClient.create({
        endpointMustExist: false,
        securityMode: MessageSecurityMode.None,
        securityPolicy: SecurityPolicy.None,
        connectionStrategy: { maxRetry: 0 },
    });
    await client.connect(url);
    try {
        const endpoints = await client.getEndpoints();
        const none = endpoints.find((e) => e.securityMode === MessageSecurityMode.None);
        const out = {
            policies: none.userIdentityTokens.map((t) => ({
                id: t.policyId, type: UserTokenType[t.tokenType], uri: t.securityPolicyUri || "",
            })),
        };
        out.user = await attempt(client, { type: UserTokenType.UserName, userName: user, password });
        out.certificate = await attempt(client, certificateUser(cert, key));
        out.other_certificate = await attempt(client, certificateUser(otherCert, otherKey));
        answer(out);
    } finally {
        await client.disconnect();
    }
}

main().catch((err) => answer({ error: String(err && err.message || err) }, 1));
