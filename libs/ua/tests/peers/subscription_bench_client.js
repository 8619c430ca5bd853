// node-opcua's client subscribes to 1,000 changing Doubles (sampling 10 ms, one subscription at
// 50 ms publishing) and counts the notifications that arrive over a measured time.
// Usage: node subscription_bench_client.js <url> <namespaceUri> <seconds>.
// Prints {"notifications": n, "seconds": s, "publishing_interval": ms, "sampling": ms} or {"error": ...}.
"use strict";
const { OPCUAClient, AttributeIds, TimestampsToReturn, ClientMonitoredItemGroup } = require("node-opcua");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function main() {
    const [url, namespaceUri, seconds] = process.argv.slice(2);
    const client = OPCUAClient.create({ endpointMustExist: false, connectionStrategy: { maxRetry: 0 } });
    await client.connect(url);
    const session = await client.createSession();
    const ns = (await session.readNamespaceArray()).indexOf(namespaceUri);
    const sub = await session.createSubscription2({
        requestedPublishingInterval: 50, requestedLifetimeCount: 1000, requestedMaxKeepAliveCount: 10,
        maxNotificationsPerPublish: 0, publishingEnabled: true, priority: 1,
    });
    let count = 0;
    sub.on("raw_notification", (m) => {
        for (const data of m.notificationData || []) count += (data.monitoredItems || []).length;
    });
    const items = [];
    for (let i = 0; i < 1000; ++i) items.push({ nodeId: `ns=${ns};s=V.${i}`, attributeId: AttributeIds.Value });
    const group = ClientMonitoredItemGroup.create(sub, items, { samplingInterval: 10, queueSize: 10, discardOldest: true },
        TimestampsToReturn.Both);
    await new Promise((resolve) => group.on("initialized", resolve));
    await sleep(1000);  // warm-up
    const start = process.hrtime.bigint();
    count = 0;
    await sleep(Number(seconds) * 1000);
    const n = count;
    const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
    const sampling = group.monitoredItems[0].monitoringParameters.samplingInterval;
    await sub.terminate();
    await session.close();
    await client.disconnect();
    process.stdout.write(JSON.stringify({ notifications: n, seconds: elapsed, publishing_interval: sub.publishingInterval, sampling }) + "\n");
}

main().catch((err) => {
    process.stdout.write(JSON.stringify({ error: String(err && err.stack || err) }) + "\n");
    process.exitCode = 1;
});
