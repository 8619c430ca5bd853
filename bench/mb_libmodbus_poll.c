/* libmodbus's own client polling a Modbus TCP server: reads `count` holding registers from address
 * 0 of unit 1 on 127.0.0.1:`port`, one request after the other, for `seconds`, and prints
 * "<transactions> <elapsed seconds>". The reference the engine's poll cycle is measured against.
 *
 *   mb_libmodbus_poll <port> <count> <seconds>
 */
#include <modbus.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_s(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s <port> <count> <seconds>\n", argv[0]);
        return 2;
    }
    const int port = atoi(argv[1]);
    const int count = atoi(argv[2]);
    const double seconds = atof(argv[3]);
    if (port <= 0 || port > 65535 || count < 1 || count > MODBUS_MAX_READ_REGISTERS || seconds <= 0) {
        fprintf(stderr, "bad arguments\n");
        return 2;
    }
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        fprintf(stderr, "cannot connect: %s\n", modbus_strerror(errno));
        return 1;
    }
    uint16_t words[MODBUS_MAX_READ_REGISTERS];
    long transactions = 0;
    const double start = now_s();
    double elapsed = 0;
    while (elapsed < seconds) {
        if (modbus_read_registers(ctx, 0, count, words) != count) {
            fprintf(stderr, "read failed: %s\n", modbus_strerror(errno));
            break;
        }
        ++transactions;
        if ((transactions & 63) == 0) elapsed = now_s() - start;
    }
    elapsed = now_s() - start;
    printf("%ld %.6f\n", transactions, elapsed);
    modbus_close(ctx);
    modbus_free(ctx);
    return 0;
}
