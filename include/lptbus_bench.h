/*
 * lptbus_bench: the virtual bench as a library of its own, for a program's
 * unit tests and for running an unmodified program without hardware.
 *
 * The bench simulates the PC's parallel ports, the I2C adapter, the bus, the
 * PCF8574 expanders, the HD44780 display and more devices at the level of
 * register bits and wire levels. Installed as the library's platform, it
 * takes every port access, sleep and console line of liblptbus; its clock is
 * simulated, so a run is fast and always the same.
 *
 *   lptbus_bench *bench;
 *   if (lptbus_bench_create("--geometry 20x4", &bench) != LPTBUS_OK) ...;
 *   lptbus_bench_install(bench);
 *   init_iic(0); lcd_init(); lcd_write_str("Hello");
 *   char picture[1024];
 *   lptbus_bench_picture(bench, picture, sizeof picture);
 *   lptbus_bench_destroy(bench);
 *
 * Link: -llptbus_bench -llptbus (pkg-config lptbus-bench; CMake lptbus::bench).
 */
#ifndef LPTBUS_BENCH_H
#define LPTBUS_BENCH_H

#include <stddef.h>

#include "lptbus.h"

#ifndef LPTBUS_BENCH_API
#  if defined(_WIN32) || defined(__CYGWIN__)
#    if defined(LPTBUS_BENCH_BUILDING)
#      define LPTBUS_BENCH_API __declspec(dllexport)
#    else
#      define LPTBUS_BENCH_API __declspec(dllimport)
#    endif
#  else
#    define LPTBUS_BENCH_API __attribute__((visibility("default")))
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One bench. Opaque; one thread at a time. */
typedef struct lptbus_bench lptbus_bench;

/* Builds a bench from options in the lptbus tool's syntax, e.g.
 *   "--expanders 0,1 --lcd 0x27:backpack --geometry 20x4 --access-ns 500"
 * NULL or "" is the default bench: the adapter on 0x378, the expander at
 * sub-address 0 (address byte 0x70) carrying a 16x2 display in the classic
 * wiring, 1000 ns per port access. Options:
 *   --expanders LIST      classic PCF8574As by sub-address 0-7, e.g. 0,3
 *   --device LIST         more bus devices, e.g. eeprom24c02@0x50,lm75@0x48:temp=23.5
 *   --lcd ADDR[:WIRING]   the display's expander and its wiring (classic, backpack)
 *   --geometry WxH        8x1, 16x1, 20x1, 24x1, 40x1, 8x2, 16x2, 20x2, 24x2,
 *                         40x2, 16x4 or 20x4 (the glasses the display driver knows)
 *   --no-lcd              no display module (its expander is not fitted either)
 *   --adapter-port PORT   0x378, 0x278 or 0x3BC
 *   --access-ns N         simulated time of one port access
 *   faults: --no-adapter --broken-loopback --status-ff --scl-stuck-low
 *     --sda-stuck-low --display-busy --scl-stretch-ns N --sda-held-clocks N
 *     --absent LIST --nack-data LIST
 *   --trace FILE          every signal from now on into a VCD file
 *   --svg FILE            the display at the end, as an SVG drawing
 *   --report FORM         the report at the end, text or json, into the file
 *   --report-file FILE    --report-file names (lptbus sim gives these)
 *   --watch-file FILE     the display's picture, kept in a file as it changes
 *   --force               the bench's files are written where a symbolic link
 *                         at their path points (else such a link is refused)
 * A word with spaces is quoted, 'like this' or "like this"; a quote left open
 * is refused. The bench has been switched on for a while: the display's
 * power-on reset is over. Returns LPTBUS_OK and the bench in *bench, or
 * LPTBUS_ERROR_ARGUMENT (words that describe no bench) or
 * LPTBUS_ERROR_SYSTEM (a trace that cannot be written) and NULL;
 * lptbus_bench_error() says why. */
LPTBUS_BENCH_API int lptbus_bench_create(const char *options, lptbus_bench **bench);

/* Uninstalls the bench if installed, closes its trace and frees it. NULL is
 * ignored. */
LPTBUS_BENCH_API void lptbus_bench_destroy(lptbus_bench *bench);

/* Why the last lptbus_bench_create, _set_faults, _start_vcd or _stop_vcd of
 * this thread failed; "" after one that succeeded. */
LPTBUS_BENCH_API const char *lptbus_bench_error(void);

/* Makes the bench the library's platform and clock (lptbus_set_platform,
 * lptbus_set_clock); uninstall puts back what was there. Returns LPTBUS_OK,
 * or LPTBUS_ERROR_ARGUMENT for NULL. */
LPTBUS_BENCH_API int lptbus_bench_install(lptbus_bench *bench);
LPTBUS_BENCH_API void lptbus_bench_uninstall(lptbus_bench *bench);

/* Text out of the bench. Each copies at most size - 1 bytes and a NUL into
 * text (nothing with size 0) and returns the whole length, as snprintf does:
 * a result >= size means the text was cut.
 *   picture       the display as framed text, one line per row, then its state
 *   svg           the display as an SVG drawing
 *   transactions  the recent bus transactions, one a line: "S 0x38 W A | 38 A | P"
 *   timing        I2C timing against standard and fast mode, and the
 *                 display's datasheet violations
 *   console       what the library wrote to the console ("TimeOut busy")
 *   report        everything above but the SVG, with counts and whatever
 *                 looks like a fault of the program; format
 *                 LPTBUS_BENCH_TEXT or LPTBUS_BENCH_JSON */
LPTBUS_BENCH_API size_t lptbus_bench_picture(const lptbus_bench *bench, char *text, size_t size);
LPTBUS_BENCH_API size_t lptbus_bench_svg(const lptbus_bench *bench, char *text, size_t size);
LPTBUS_BENCH_API size_t lptbus_bench_transactions(const lptbus_bench *bench, char *text, size_t size);
LPTBUS_BENCH_API size_t lptbus_bench_timing(const lptbus_bench *bench, char *text, size_t size);
LPTBUS_BENCH_API size_t lptbus_bench_console(const lptbus_bench *bench, char *text, size_t size);

#define LPTBUS_BENCH_TEXT 0
#define LPTBUS_BENCH_JSON 1
LPTBUS_BENCH_API size_t lptbus_bench_report(const lptbus_bench *bench, int format, char *text, size_t size);

/* Counts since the bench was built. */
LPTBUS_BENCH_API unsigned long long lptbus_bench_time_ns(const lptbus_bench *bench);
LPTBUS_BENCH_API unsigned long long lptbus_bench_accesses(const lptbus_bench *bench);
LPTBUS_BENCH_API unsigned long long lptbus_bench_transaction_count(const lptbus_bench *bench);
LPTBUS_BENCH_API unsigned long long lptbus_bench_busy_timeouts(const lptbus_bench *bench); /* "TimeOut busy" lines */

/* The bus monitor's decoded events, oldest first (the most recent 1,000).
 * Copies at most capacity of them into events and returns how many there
 * are. A byte's time is the SCL rise of its first bit; an ACK's or NACK's
 * that of the ninth clock; a START's or STOP's the SDA edge. */
typedef struct lptbus_bench_event {
    int kind;                    /* LPTBUS_BENCH_EVENT_... */
    int byte;                    /* address byte with its R/W bit, or data byte; else 0 */
    unsigned long long time_ns;
} lptbus_bench_event;

#define LPTBUS_BENCH_EVENT_START          0
#define LPTBUS_BENCH_EVENT_REPEATED_START 1
#define LPTBUS_BENCH_EVENT_ADDRESS_WRITE  2
#define LPTBUS_BENCH_EVENT_ADDRESS_READ   3
#define LPTBUS_BENCH_EVENT_DATA_WRITE     4 /* sent by the master */
#define LPTBUS_BENCH_EVENT_DATA_READ      5 /* sent by the device */
#define LPTBUS_BENCH_EVENT_ACK            6
#define LPTBUS_BENCH_EVENT_NACK           7
#define LPTBUS_BENCH_EVENT_STOP           8

LPTBUS_BENCH_API size_t lptbus_bench_events(const lptbus_bench *bench, lptbus_bench_event *events, size_t capacity);
/* Forgets the events (and the transactions text) decoded so far. */
LPTBUS_BENCH_API void lptbus_bench_clear_events(lptbus_bench *bench);

/* The pin levels of the PCF8574 or PCF8574A at a 7-bit address (bit k = Pk),
 * 0-255, or LPTBUS_ERROR_ARGUMENT when none is fitted there. */
LPTBUS_BENCH_API int lptbus_bench_pins(const lptbus_bench *bench, int address);
/* Pulls the pins in mask low from outside, as buttons to ground do; 0 lets
 * them all go. LPTBUS_OK, or LPTBUS_ERROR_ARGUMENT when no expander is
 * fitted there or mask is not 0-255. */
LPTBUS_BENCH_API int lptbus_bench_pull_pins(lptbus_bench *bench, int address, int mask);

/* Replaces the faults in force with those the words name, in the syntax of
 * lptbus_bench_create ("--display-busy --absent 3"; "" for none). Words
 * other than faults are refused. LPTBUS_OK, or LPTBUS_ERROR_ARGUMENT with
 * the reason in lptbus_bench_error(); the faults are then unchanged. */
LPTBUS_BENCH_API int lptbus_bench_set_faults(lptbus_bench *bench, const char *faults);

/* The bench's port services and its clock, for a host that puts services of
 * its own in front of the bench's (a language binding that must see every
 * port access) and installs them itself, with lptbus_set_platform and
 * lptbus_set_clock, in place of lptbus_bench_install. They stay valid until
 * the bench is destroyed. LPTBUS_OK, or LPTBUS_ERROR_ARGUMENT for NULL. */
LPTBUS_BENCH_API int lptbus_bench_services(lptbus_bench *bench, lptbus_platform *services,
                                           unsigned long long (**now_ns)(void *context), void **clock_context);

/* The options a bench is built from (lptbus_bench_create, LPTBUS_BENCH, the
 * tool's bench options), by index from 0: the one table every door reads. */
#define LPTBUS_BENCH_OPTION_SWITCH 0 /* takes no value: --display-busy */
#define LPTBUS_BENCH_OPTION_NUMBER 1 /* a whole number from lowest to highest */
#define LPTBUS_BENCH_OPTION_LIST   2 /* classic expanders by sub-address 0-7: 3,5 */
#define LPTBUS_BENCH_OPTION_TEXT   3 /* anything else: devices, a display, a file */

#define LPTBUS_BENCH_OPTION_HARDWARE 0 /* what the bench is built of */
#define LPTBUS_BENCH_OPTION_FAULT    1 /* a fault; lptbus_bench_set_faults takes these */
#define LPTBUS_BENCH_OPTION_OUTPUT   2 /* a file it writes, or how it reports */

typedef struct lptbus_bench_option {
    const char *name;          /* "--sda-held-clocks" */
    const char *placeholder;   /* how help writes the value: "N"; "" for a switch */
    int kind;                  /* LPTBUS_BENCH_OPTION_SWITCH, _NUMBER, _LIST or _TEXT */
    int group;                 /* LPTBUS_BENCH_OPTION_HARDWARE, _FAULT or _OUTPUT */
    long long lowest;          /* a number's range; 0 and 0 for the others */
    long long highest;
    const char *default_value; /* as typed; "" when it has none */
    const char *python;        /* the keyword Python's Bench takes it by; "" when none */
    const char *help;          /* one line of help */
} lptbus_bench_option;

/* Fills *option with the option at `index`. Returns LPTBUS_OK, or
 * LPTBUS_ERROR_ARGUMENT past the last. The texts are static. */
LPTBUS_BENCH_API int lptbus_bench_option_info(size_t index, lptbus_bench_option *option);

/* The devices a bench can fit (--device NAME@ADDRESS), by index from 0: the
 * name, a line that describes it and the 7-bit addresses it can have. Returns
 * LPTBUS_OK, or LPTBUS_ERROR_ARGUMENT past the last. A device that hangs on
 * an expander's pins takes that expander's address. */
LPTBUS_BENCH_API int lptbus_bench_device_type(size_t index, const char **name, const char **description,
                                              int *lowest_address, int *highest_address);

/* Records every signal from now on into a VCD file, until
 * lptbus_bench_stop_vcd or destroy. A regular file is written under a
 * temporary name beside it and renamed into place by stop_vcd, so the old
 * file stays until the new one is whole; a device or FIFO is written in
 * place; a symbolic link is refused unless the bench was made with --force.
 * Returns LPTBUS_OK, LPTBUS_ERROR_ARGUMENT, or LPTBUS_ERROR_SYSTEM when the
 * file cannot be written (lptbus_bench_error() gives the system's reason).
 * stop_vcd returns LPTBUS_OK, or LPTBUS_ERROR_SYSTEM when a write failed
 * (a full disk, a device that refuses): the file is then not put in place.
 * destroy finishes the file too, but cannot say that it failed. */
LPTBUS_BENCH_API int lptbus_bench_start_vcd(lptbus_bench *bench, const char *path);
LPTBUS_BENCH_API int lptbus_bench_stop_vcd(lptbus_bench *bench);

/* What liblptbus calls, once, when a process starts with LPTBUS_BENCH set
 * (see `lptbus sim`): builds the process's bench from those options and
 * hands back its services and clock, which liblptbus then uses in place of
 * its own. At exit, or when SIGINT, SIGTERM, SIGHUP, SIGQUIT or a fatal
 * signal ends the process (where the program left that signal's default
 * action), the bench writes its report, its SVG and trace where the options
 * say, from a thread of its own; a copy made by fork() writes none of them.
 * Returns LPTBUS_OK, LPTBUS_ERROR_ARGUMENT (options that describe no bench)
 * or LPTBUS_ERROR_SYSTEM (a file that cannot be written), with
 * lptbus_bench_error() saying why; a program has no need to call it. */
LPTBUS_BENCH_API int lptbus_bench_attach_process(const char *options, lptbus_platform *services,
                                                 unsigned long long (**now_ns)(void *context),
                                                 void **clock_context);

#ifdef __cplusplus
}
#endif

#endif /* LPTBUS_BENCH_H */
