// node-opcua's own client reading the 100 Doubles of opcua_session_server.js, one Read in flight,
// for the read benchmark. Usage: node opcua_read_client.js <url> <reads>
// Prints {"reads": n, "seconds": s} for the reads alone (connecting and the session not counted).
"use strict";
const { OPCUAClient, AttributeIds, MessageSecurityMode, SecurityPolicy } = require("node-opcua");

async function main() {
    const url = process.argv[2];
    const reads = Number(process.argv[3]);
    const client = OPCUAClient.create({
        securityMode: MessageSecurityMode.None, securityPolicy: SecurityPolicy.None, endpointMustExist: false,
        connectionStrategy: { maxRetry: 0 },
    });
    await client.connect(url);
    const session = await client.createSession();
    const ns = (await session.readNamespaceArray()).indexOf("urn:halvex:peer:session");
    const nodes = Array.from({ length: 100 }, (_, i) => ({ nodeId: `ns=${ns};s=Double.${i}`, attributeId: AttributeIds.Value }));
    await session.read(nodes);  // warm-up
    const start = process.hrtime.bigint();
    for (let i = 0; i < reads; ++i) {
        const values = await session.read(nodes);
        if (values.length !== 100 || values[99].value.value !== 99.5) throw new Error("unexpected read result");
    }
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    process.stdout.write(JSON.stringify({ reads, seconds }) + "\n");
    await session.close();
    await client.disconnect();
}

main().catch((err) => { console.error(err); process.exit(1); });
