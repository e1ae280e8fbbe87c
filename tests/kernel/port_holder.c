/*
 * Another owner of the parallel port, for the test guest: it puts a pattern
 * in the data register, waits, and says whether anybody wrote the port's
 * registers in the meantime.
 *
 *   port_holder claim /dev/parportN   holds the port as a program would:
 *                                     ppdev with PPEXCL and PPCLAIM
 *   port_holder watch 0x378           holds nothing (a kernel driver such as
 *                                     lp does): the registers through
 *                                     /dev/port, which takes root
 *
 * It prints "holding ..." once it has the port, waits until its standard
 * input ends, reads the registers again and prints "released ...: untouched"
 * (exit 0) or "released ...: changed" (exit 1). Exit 2: it could not get at
 * the port. Either way it puts back the data byte it found, as a polite
 * owner does: its pattern pulls both bus lines low, which the next program's
 * adapter probe would take for a bus that a slave holds.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

enum { EXIT_UNTOUCHED = 0, EXIT_CHANGED = 1, EXIT_SETUP = 2 };

/* SPP register offsets from the port's base. */
enum { DATA_OFFSET = 0, CONTROL_OFFSET = 2 };

/*
 * Bits 0 and 1 set: both of an adapter's line drivers pulling, which no
 * program probing for an adapter leaves behind, so any write of the data
 * register shows.
 */
enum { DATA_PATTERN = 0x5B };

struct registers {
    unsigned char data;
    unsigned char control;
};

/* The two ways at the registers: a ppdev file, or /dev/port at a base. */
struct port {
    int fd;
    int ppdev;
    long base;
};

static int fail(const char *what, const char *where)
{
    fprintf(stderr, "port_holder: %s %s: %s\n", what, where, strerror(errno));
    return EXIT_SETUP;
}

static int read_registers(const struct port *port, struct registers *now)
{
    if (port->ppdev) {
        return ioctl(port->fd, PPRDATA, &now->data) == 0 && ioctl(port->fd, PPRCONTROL, &now->control) == 0 ? 0
                                                                                                           : -1;
    }
    return pread(port->fd, &now->data, 1, port->base + DATA_OFFSET) == 1 &&
                   pread(port->fd, &now->control, 1, port->base + CONTROL_OFFSET) == 1
               ? 0
               : -1;
}

static int write_data(const struct port *port, unsigned char value)
{
    if (port->ppdev) return ioctl(port->fd, PPWDATA, &value);
    return pwrite(port->fd, &value, 1, port->base + DATA_OFFSET) == 1 ? 0 : -1;
}

static int open_claimed(const char *device, struct port *port)
{
    port->ppdev = 1;
    port->fd = open(device, O_RDWR | O_CLOEXEC);
    if (port->fd < 0) return fail("cannot open", device);
    if (ioctl(port->fd, PPEXCL) != 0) return fail("PPEXCL refused on", device);
    if (ioctl(port->fd, PPCLAIM) != 0) return fail("PPCLAIM refused on", device);
    return 0;
}

static int open_watched(const char *base, struct port *port)
{
    char *end = NULL;
    port->ppdev = 0;
    port->base = strtol(base, &end, 0);
    if (end == base || *end != '\0') {
        fprintf(stderr, "port_holder: '%s' is not a port address\n", base);
        return EXIT_SETUP;
    }
    port->fd = open("/dev/port", O_RDWR | O_CLOEXEC);
    if (port->fd < 0) return fail("cannot open", "/dev/port");
    return 0;
}

/* Until standard input ends: the test closes its end when it is done. */
static void wait_for_release(void)
{
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

int main(int argc, char **argv)
{
    struct port port = {-1, 0, 0};
    struct registers found;
    struct registers before;
    struct registers after;
    int unchanged;
    int result;

    if (argc != 3 || (strcmp(argv[1], "claim") != 0 && strcmp(argv[1], "watch") != 0)) {
        fprintf(stderr, "usage: port_holder claim /dev/parportN | port_holder watch BASE\n");
        return EXIT_SETUP;
    }
    result = strcmp(argv[1], "claim") == 0 ? open_claimed(argv[2], &port) : open_watched(argv[2], &port);
    if (result != 0) return result;

    if (read_registers(&port, &found) != 0 || write_data(&port, DATA_PATTERN) != 0 ||
        read_registers(&port, &before) != 0)
        return fail("cannot reach the registers of", argv[2]);
    printf("holding %s: control 0x%02X, data 0x%02X\n", argv[2], before.control, before.data);
    fflush(stdout);

    wait_for_release();

    if (read_registers(&port, &after) != 0) return fail("cannot read the registers of", argv[2]);
    unchanged = after.control == before.control && after.data == before.data;
    write_data(&port, found.data);
    printf("released %s: control 0x%02X, data 0x%02X: %s\n", argv[2], after.control, after.data,
           unchanged ? "untouched" : "changed");
    if (port.ppdev) ioctl(port.fd, PPRELEASE);
    close(port.fd);
    return unchanged ? EXIT_UNTOUCHED : EXIT_CHANGED;
}
