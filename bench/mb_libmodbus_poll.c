/* libmodbus's own client polling Modbus TCP servers: reads `count` holding registers from address
 * 0 of unit 1 on 127.0.0.1 at each of the `ports` (a comma-separated list, one connection and one
 * thread per port), one request after the other, for `seconds`, and prints "<transactions>
 * <elapsed seconds>" summed over the connections. With `interval_ms` each connection starts a read
 * every interval_ms (the next one at once when a read took longer), as a poll schedule does;
 * without it they read back to back. The reference the engine's poll cycle is measured against.
 * With `counter_file` (8 bytes or more) the connections also add each transaction, as it ends, to
 * the 64-bit counter at the file's start, so that a benchmark can read the count of any stretch of
 * the run (while it stops and continues the process, say).
 *
 *   mb_libmodbus_poll <ports> <count> <seconds> [interval_ms [counter_file]]
 */
#include <modbus.h>

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#define MAX_CONNECTIONS 1000

struct client {
    int port;
    int count;
    double seconds;
    double interval_s; /* 0: back to back */
    long transactions;
    int failed;
};

static uint64_t* live_count; /* the counter file's, or NULL */

static double now_s(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void sleep_until(double at) {
    struct timespec t;
    t.tv_sec = (time_t)at;
    t.tv_nsec = (long)((at - (double)t.tv_sec) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL) == EINTR) {
    }
}

static void* poll_server(void* arg) {
    struct client* c = arg;
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", c->port);
    if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        fprintf(stderr, "cannot connect to %d: %s\n", c->port, modbus_strerror(errno));
        c->failed = 1;
        if (ctx) modbus_free(ctx);
        return NULL;
    }
    uint16_t words[MODBUS_MAX_READ_REGISTERS];
    const double start = now_s();
    double elapsed = 0;
    double next = start;
    while (elapsed < c->seconds) {
        if (modbus_read_registers(ctx, 0, c->count, words) != c->count) {
            fprintf(stderr, "read failed: %s\n", modbus_strerror(errno));
            c->failed = 1;
            break;
        }
        ++c->transactions;
        if (live_count) __atomic_fetch_add(live_count, 1, __ATOMIC_RELAXED);
        if (c->interval_s > 0) {
            next += c->interval_s;
            const double now = now_s();
            if (next > now) sleep_until(next);
            else next = now;
            elapsed = now_s() - start;
        } else if ((c->transactions & 63) == 0) {
            elapsed = now_s() - start;
        }
    }
    modbus_close(ctx);
    modbus_free(ctx);
    return NULL;
}

int main(int argc, char** argv) {
    if (argc < 4 || argc > 6) {
        fprintf(stderr, "usage: %s <ports> <count> <seconds> [interval_ms [counter_file]]\n", argv[0]);
        return 2;
    }
    if (argc == 6) {
        const int fd = open(argv[5], O_RDWR);
        void* mapped = fd < 0 ? MAP_FAILED : mmap(NULL, sizeof *live_count, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (fd >= 0) close(fd);
        if (mapped == MAP_FAILED) {
            fprintf(stderr, "cannot map %s: %s\n", argv[5], strerror(errno));
            return 2;
        }
        live_count = mapped;
    }
    static struct client clients[MAX_CONNECTIONS];
    int n = 0;
    for (char* p = strtok(argv[1], ","); p && n < MAX_CONNECTIONS; p = strtok(NULL, ",")) clients[n++].port = atoi(p);
    const int count = atoi(argv[2]);
    const double seconds = atof(argv[3]);
    const double interval_ms = argc >= 5 ? atof(argv[4]) : 0;
    if (n == 0 || count < 1 || count > MODBUS_MAX_READ_REGISTERS || seconds <= 0 || interval_ms < 0) {
        fprintf(stderr, "bad arguments\n");
        return 2;
    }
    for (int i = 0; i < n; ++i) {
        if (clients[i].port <= 0 || clients[i].port > 65535) {
            fprintf(stderr, "bad port\n");
            return 2;
        }
        clients[i].count = count;
        clients[i].seconds = seconds;
        clients[i].interval_s = interval_ms / 1000;
    }
    const double start = now_s();
    if (n == 1) {
        poll_server(&clients[0]);
    } else {
        static pthread_t threads[MAX_CONNECTIONS];
        for (int i = 0; i < n; ++i)
            if (pthread_create(&threads[i], NULL, poll_server, &clients[i]) != 0) {
                fprintf(stderr, "cannot start a thread\n");
                return 1;
            }
        for (int i = 0; i < n; ++i) pthread_join(threads[i], NULL);
    }
    const double elapsed = now_s() - start;
    long transactions = 0;
    int failed = 0;
    for (int i = 0; i < n; ++i) {
        transactions += clients[i].transactions;
        failed |= clients[i].failed;
    }
    printf("%ld %.6f\n", transactions, elapsed);
    return failed ? 1 : 0;
}
