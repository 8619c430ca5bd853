// A node-opcua server for the subscription tests and the subscription benchmark of our client.
// Usage: node subscription_server.js <port> <pkiRoot> [fastCount] [stepped|ticking]
// Endpoint None at opc.tcp://127.0.0.1:<port>/peer, anonymous users. Namespace
// "urn:halvex:peer:subscriptions" (index 1) holds:
//   "ns=1;s=Counter"   Int32, +1 every 100 ms (MinimumSamplingInterval 100)
//   "ns=1;s=Fast.<i>"  fastCount Doubles (default 0), all changed every 50 ms (MinimumSamplingInterval
//                      50), with "ticking" every 250 ms, or with "stepped" only on SIGHUP
//                      (MinimumSamplingInterval 0, so that items sampling at 0 take every step at
//                      once); 0 at first, <step> + <i>/1000 from the first step on
//   "ns=1;s=Tank"      an object that notifies the Server object, with "ns=1;s=Tank.Level" (Double)
//                      and the ExclusiveLimitAlarm "ns=1;s=Tank.LevelAlarm" on it (high 80, low 20)
// SIGUSR1 raises a plain BaseEventType event on the tank ("plain"), then sets the level to 85
// (the alarm goes active); prints "alarm <n>". SIGUSR2 withholds the next PublishResponse that
// carries notifications; prints "withheld <subscriptionId> <sequenceNumber>" when it does.
// SIGHUP (with "stepped") steps the Fast values, withholds the PublishResponse that carries them
// and then drops the connection it was for, keeping the session; prints "dropped <subscriptionId>
// <sequenceNumber>" when it has. SIGHUP with "ticking" sends the next PublishResponse that carries
// notifications and then drops its connection, keeping the session; the values hold still until
// the session is activated again, so that node-opcua, finding nothing queued, sends each item's
// last value once more; prints "dropped <subscriptionId> <sequenceNumber> <step>" when it has.
// Prints "ready <port>" once it listens, with the port it got when <port> is 0; runs until killed.
"use strict";
const path = require("path");
const {
    OPCUAServer, OPCUACertificateManager, DataType, Variant, StatusCodes, ServerSecureChannelLayer,
} = require("node-opcua");

let withholdNext = false;
let dropNext = false;  // withhold it and drop its connection
let dropAfterNext = false;  // send it, then drop its connection
let ticking = null;  // the "ticking" values: { step, held }
const originalSend = ServerSecureChannelLayer.prototype.send_response;
ServerSecureChannelLayer.prototype.send_response = function (msgType, response, message, callback) {
    const notification = response && response.notificationMessage;
    if (ticking && response.constructor.name === "ActivateSessionResponse") ticking.held = false;
    if (dropAfterNext && response.constructor.name === "PublishResponse" && notification &&
        notification.notificationData && notification.notificationData.length > 0) {
        dropAfterNext = false;
        ticking.held = true;
        const channel = this;
        return originalSend.call(this, msgType, response, message, (...args) => {
            channel.abruptlyInterrupt();
            process.stdout.write(`dropped ${response.subscriptionId} ${notification.sequenceNumber} ${ticking.step}\n`);
            if (callback) callback(...args);
        });
    }
    if ((withholdNext || dropNext) && response.constructor.name === "PublishResponse" && notification &&
        notification.notificationData && notification.notificationData.length > 0) {
        const said = dropNext ? "dropped" : "withheld";
        if (dropNext) this.abruptlyInterrupt();
        withholdNext = dropNext = false;
        process.stdout.write(`${said} ${response.subscriptionId} ${notification.sequenceNumber}\n`);
        if (callback) callback();
        return;
    }
    return originalSend.call(this, msgType, response, message, callback);
};

function build(server, fastCount, mode) {
    const stepped = mode === "stepped";
    const addressSpace = server.engine.addressSpace;
    addressSpace.installAlarmsAndConditionsService();  // binds ConditionRefresh, Acknowledge, ...
    const ns = addressSpace.registerNamespace("urn:halvex:peer:subscriptions");
    const objects = addressSpace.rootFolder.objects;

    let count = 0;
    const counter = ns.addVariable({
        organizedBy: objects, browseName: "Counter", nodeId: "s=Counter", dataType: "Int32", minimumSamplingInterval: 100,
        value: new Variant({ dataType: DataType.Int32, value: 0 }),
    });
    setInterval(() => counter.setValueFromSource({ dataType: DataType.Int32, value: ++count }), 100);

    const fast = [];
    const folder = ns.addFolder(objects, { browseName: "Fast" });
    for (let i = 0; i < fastCount; ++i)
        fast.push(ns.addVariable({
            componentOf: folder, browseName: `Fast${i}`, nodeId: `s=Fast.${i}`, dataType: "Double",
            minimumSamplingInterval: stepped ? 0 : 50, value: new Variant({ dataType: DataType.Double, value: 0 }),
        }));
    let tick = 0;
    const step = () => {
        ++tick;
        if (ticking) ticking.step = tick;
        for (let i = 0; i < fast.length; ++i) fast[i].setValueFromSource({ dataType: DataType.Double, value: tick + i / 1000 });
    };
    if (stepped) {
        process.on("SIGHUP", () => {
            dropNext = true;
            step();
        });
    } else if (mode === "ticking") {
        ticking = { step: 0, held: false };
        setInterval(() => { if (!ticking.held) step(); }, 250);
        process.on("SIGHUP", () => { dropAfterNext = true; });
    } else if (fastCount > 0) {
        setInterval(step, 50);
    }

    const tank = ns.addObject({
        organizedBy: objects, browseName: "Tank", nodeId: "s=Tank", eventNotifier: 1, eventSourceOf: objects.server,
    });
    const level = ns.addVariable({
        componentOf: tank, browseName: "Level", nodeId: "s=Tank.Level", dataType: "Double",
        value: new Variant({ dataType: DataType.Double, value: 50 }),
    });
    const alarm = ns.instantiateExclusiveLimitAlarm("ExclusiveLimitAlarmType", {
        componentOf: tank, conditionSource: tank, browseName: "LevelAlarm", nodeId: "s=Tank.LevelAlarm",
        inputNode: level, highLimit: 80, lowLimit: 20,
    });
    alarm.setEnabledState(true);
    let raised = 0;
    process.on("SIGUSR1", () => {
        tank.raiseEvent("BaseEventType", {
            message: { dataType: DataType.LocalizedText, value: { text: "plain" } },
            severity: { dataType: DataType.UInt16, value: 100 },
        });
        level.setValueFromSource({ dataType: DataType.Double, value: 85 }, StatusCodes.Good);
        process.stdout.write(`alarm ${++raised}\n`);
    });
}

async function main() {
    const port = Number(process.argv[2]);
    const root = process.argv[3];
    const fastCount = Number(process.argv[4] || 0);
    const mode = process.argv[5] || "";
    const server = new OPCUAServer({
        port,
        hostname: "127.0.0.1",
        resourcePath: "/peer",
        allowAnonymous: true,
        serverCertificateManager: new OPCUACertificateManager({
            rootFolder: path.join(root, "server-pki"), automaticallyAcceptUnknownCertificate: true,
        }),
        serverInfo: { applicationUri: "urn:halvex:peer:subscriptions", productUri: "urn:halvex:peer" },
    });
    await server.initialize();
    build(server, fastCount, mode);
    await server.start();
    process.stdout.write(`ready ${server.endpoints[0].port}\n`);
    process.on("SIGUSR2", () => { withholdNext = true; });
    const stop = async () => { await server.shutdown(0); process.exit(0); };
    process.on("SIGTERM", stop);
    process.on("SIGINT", stop);
}

main().catch((err) => { console.error(err); process.exit(1); });
