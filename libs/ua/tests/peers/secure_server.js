// A node-opcua server offering every security policy with Sign and SignAndEncrypt, and None.
// Usage: node secure_server.js <port> <pkiRoot> [tokenLifetimeMs] [reject] [certificate.pem key.pem]
// Unknown client certificates are accepted, or refused with "reject". Without a certificate and
// key the server makes its own.
// Prints "ready <port>" once it listens, with the port it got when <port> is 0; runs until killed.
"use strict";
const path = require("path");
const { OPCUAServer, MessageSecurityMode, SecurityPolicy, OPCUACertificateManager } = require("node-opcua");

async function main() {
    const port = Number(process.argv[2]);
    const root = process.argv[3];
    const lifetime = Number(process.argv[4] || 600000);
    const acceptUnknown = process.argv[5] !== "reject";
    const own = process.argv[7] ? { certificateFile: process.argv[6], privateKeyFile: process.argv[7] } : {};
    const serverCertificateManager = new OPCUACertificateManager({
        rootFolder: path.join(root, "server-pki"),
        automaticallyAcceptUnknownCertificate: acceptUnknown,
    });
    const server = new OPCUAServer({
        port,
        hostname: "127.0.0.1",
        resourcePath: "/peer",
        securityPolicies: [
            SecurityPolicy.None, SecurityPolicy.Basic128Rsa15, SecurityPolicy.Basic256, SecurityPolicy.Basic256Sha256,
            SecurityPolicy.Aes128_Sha256_RsaOaep, SecurityPolicy.Aes256_Sha256_RsaPss,
        ],
        securityModes: [MessageSecurityMode.None, MessageSecurityMode.Sign, MessageSecurityMode.SignAndEncrypt],
        allowAnonymous: true,
        serverCertificateManager,
        defaultSecureTokenLifetime: lifetime,
        serverInfo: { applicationUri: "urn:halvex:peer:server", productUri: "urn:halvex:peer" },
        ...own,
    });
    await server.start();
    process.stdout.write(`ready ${server.endpoints[0].port}\n`);
    const stop = async () => { await server.shutdown(0); process.exit(0); };
    process.on("SIGTERM", stop);
    process.on("SIGINT", stop);
}

main().catch((err) => { console.error(err); process.exit(1); });
