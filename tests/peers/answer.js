// The end of a one-shot peer script. On Node 20, loading node-opcua starts a check of RSA
// PKCS#1 v1.5 that generates a 4096-bit key in the background; a script left to end by itself
// waits for that key, which takes seconds on a busy machine, while the test waits for the script.
// So a script that has answered ends at once, once its output is written.
"use strict";

function end(code = 0) {
    process.stdout.write("", () => process.exit(code));
}

// One JSON line, then the end.
function answer(value, code = 0) {
    process.stdout.write(JSON.stringify(value) + "\n", () => process.exit(code));
}

module.exports = { answer, end };
