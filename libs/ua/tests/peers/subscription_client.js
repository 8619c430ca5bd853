// node-opcua's own client subscribed to the fast Doubles of subscription_server.js, for the
// subscription benchmark. Usage: node subscription_client.js <url> <items> <seconds>
// One subscription (publishing 50 ms), <items> monitored items "ns=1;s=Fast.<i>" sampled every
// 50 ms; counts the value notifications over <seconds> once the first has arrived and prints
// {"notifications": n, "seconds": s, "cpu": s} (user + system CPU of this process over that time).
"use strict";
const {
    OPCUAClient, AttributeIds, MessageSecurityMode, SecurityPolicy, ClientSubscription, ClientMonitoredItemGroup,
    TimestampsToReturn,
} = require("node-opcua");

async function main() {
    const [url, items, seconds] = [process.argv[2], Number(process.argv[3]), Number(process.argv[4])];
    const client = OPCUAClient.create({
        securityMode: MessageSecurityMode.None, securityPolicy: SecurityPolicy.None, endpointMustExist: false,
        connectionStrategy: { maxRetry: 0 },
    });
    await client.connect(url);
    const session = await client.createSession();
    const subscription = ClientSubscription.create(session, {
        requestedPublishingInterval: 50, requestedLifetimeCount: 600, requestedMaxKeepAliveCount: 20,
        maxNotificationsPerPublish: 0, publishingEnabled: true, priority: 0,
    });
    const nodes = Array.from({ length: items }, (_, i) => ({ nodeId: `ns=1;s=Fast.${i}`, attributeId: AttributeIds.Value }));
    const group = ClientMonitoredItemGroup.create(subscription, nodes,
        { samplingInterval: 50, queueSize: 1, discardOldest: true }, TimestampsToReturn.Both);
    let count = 0;
    let started = null;
    group.on("changed", () => {
        if (started === null) started = { wall: process.hrtime.bigint(), cpu: process.cpuUsage() };
        else ++count;
    });
    await new Promise((resolve) => {
        const wait = setInterval(() => {
            if (started !== null && Number(process.hrtime.bigint() - started.wall) / 1e9 >= seconds) {
                clearInterval(wait);
                resolve();
            }
        }, 10);
    });
    const wall = Number(process.hrtime.bigint() - started.wall) / 1e9;
    const cpu = process.cpuUsage(started.cpu);
    process.stdout.write(JSON.stringify({ notifications: count, seconds: wall, cpu: (cpu.user + cpu.system) / 1e6 }) + "\n");
    await subscription.terminate();
    await session.close();
    await client.disconnect();
}

main().catch((err) => { console.error(err); process.exit(1); });
