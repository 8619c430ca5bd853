// Times mqtt-packet's parser on one packet given as hex, decoded again and again for about the given
// number of milliseconds after a warm-up. Prints "<decodes> <nanoseconds>" on one line.
// Usage: node mqtt_packet_decode.js <hex> <protocol version 4|5> <milliseconds>
'use strict';
const mqtt = require('mqtt-packet');

const bytes = Buffer.from(process.argv[2], 'hex');
const protocolVersion = Number(process.argv[3]);
const budgetNs = BigInt(Number(process.argv[4]) * 1e6);

const parser = mqtt.parser({ protocolVersion });
let decoded = 0;
parser.on('packet', () => { decoded += 1; });
parser.on('error', (e) => { process.stderr.write(`${e.message}\n`); process.exit(1); });

function run(rounds) {
  for (let i = 0; i < rounds; i += 1) parser.parse(bytes);
}

run(200000);  // warm-up: the JIT has compiled the parser before the clock starts
decoded = 0;
const start = process.hrtime.bigint();
let now = start;
while (now - start < budgetNs) {
  run(10000);
  now = process.hrtime.bigint();
}
process.stdout.write(`${decoded} ${now - start}\n`);
