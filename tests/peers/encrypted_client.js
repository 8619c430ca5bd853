// node-opcua's client on a Basic256Sha256 SignAndEncrypt channel, with its own PKI folder under
// `root` that accepts the server's certificate.
"use strict";
const path = require("path");
const { OPCUAClient, MessageSecurityMode, SecurityPolicy, OPCUACertificateManager } = require("node-opcua");

function encryptedClient(root, options = {}) {
    return OPCUAClient.create({
        endpointMustExist: false,
        securityMode: MessageSecurityMode.SignAndEncrypt,
        securityPolicy: SecurityPolicy.Basic256Sha256,
        clientCertificateManager: new OPCUACertificateManager({
            rootFolder: path.join(root, "client-pki"),
            automaticallyAcceptUnknownCertificate: true,
        }),
        connectionStrategy: { maxRetry: 0 },
        ...options,
    });
}

module.exports = { encryptedClient };
