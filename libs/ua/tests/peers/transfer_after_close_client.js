// node-opcua's client leaves a subscription behind: a session makes one with an item, closes
// without deleting it, and later sessions on the same channel try to take it by a transfer, first
// as another user, then as the same one, which then publishes it.
// Usage: node transfer_after_close_client.js <url> <user> <password> <other user> <other password> <pkiRoot>
// Prints one JSON line with what it saw, or {"error": ...}.
"use strict";
const { UserTokenType, AttributeIds, MonitoringMode, TimestampsToReturn, PublishRequest } = require("node-opcua");
const { answer } = require("../../../../tests/peers/answer");
const { encryptedClient } = require("../../../../tests/peers/encrypted_client");

const codes = (results) => results.map((r) => r.statusCode.value);

async function main() {
    const [url, user, password, otherUser, otherPassword, root] = process.argv.slice(2);
    const client = encryptedClient(root, { applicationName: "HalvexPeerClient", applicationUri: "urn:halvex:peer:client" });
    const login = (userName, pass) => client.createSession({ type: UserTokenType.UserName, userName, password: pass });
    await client.connect(url);
    try {
        const owner = await login(user, password);
        const created = await owner.createSubscription({
            requestedPublishingInterval: 100, requestedLifetimeCount: 600, requestedMaxKeepAliveCount: 10,
            maxNotificationsPerPublish: 0, publishingEnabled: true, priority: 0,
        });
        const id = created.subscriptionId;
        await owner.createMonitoredItems({
            subscriptionId: id,
            timestampsToReturn: TimestampsToReturn.Both,
            itemsToCreate: [{
                itemToMonitor: { nodeId: "ns=0;i=2259", attributeId: AttributeIds.Value },
                monitoringMode: MonitoringMode.Reporting,
                requestedParameters: { clientHandle: 42, samplingInterval: 100, queueSize: 1, discardOldest: true },
            }],
        });
        await owner.close(false);

        const stranger = await login(otherUser, otherPassword);
        const refused = await stranger.transferSubscriptions({ subscriptionIds: [id], sendInitialValues: true });
        await stranger.close(true);
        const taker = await login(user, password);
        const taken = await taker.transferSubscriptions({ subscriptionIds: [id], sendInitialValues: true });
        const published = await new Promise((resolve, reject) =>
            taker.publish(new PublishRequest({ subscriptionAcknowledgements: [] }), (err, r) => (err ? reject(err) : resolve(r))));
        const handles = [];
        for (const data of published.notificationMessage.notificationData || [])
            for (const item of data.monitoredItems || []) handles.push(item.clientHandle);
        await taker.close(true);
        answer({ id, refused: codes(refused.results), taken: codes(taken.results),
                 published: { id: published.subscriptionId, handles } });
    } finally {
        await client.disconnect();
    }
}

main().catch((err) => answer({ error: String(err && err.message || err) }, 1));
