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
 *   --geometry WxH        16x1, 16x2, 20x2, 20x4 or 40x2
 *   --adapter-port PORT   0x378, 0x278 or 0x3BC
 *   --access-ns N         simulated time of one port access
 *   faults: --no-adapter --broken-loopback --status-ff --scl-stuck-low
 *     --sda-stuck-low --display-busy --scl-stretch-ns N --sda-held-clocks N
 *     --absent LIST --nack-data LIST
 *   --trace FILE          every signal from now on into a VCD file
 * The bench has been switched on for a while: the display's power-on reset
 * is over. Returns LPTBUS_OK and the bench in *bench, or
 * LPTBUS_ERROR_ARGUMENT (lptbus_bench_error() says why) and NULL. */
LPTBUS_BENCH_API int lptbus_bench_create(const char *options, lptbus_bench **bench);

/* Uninstalls the bench if installed, closes its trace and frees it. NULL is
 * ignored. */
LPTBUS_BENCH_API void lptbus_bench_destroy(lptbus_bench *bench);

/* Why the last lptbus_bench_create of this thread failed; "" otherwise. */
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
 *   transactions  the recent bus transactions, one a line: "S 70 W A | 38 A | P"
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

/* Records every signal from now on into a VCD file, until
 * lptbus_bench_stop_vcd or destroy. Returns LPTBUS_OK, LPTBUS_ERROR_ARGUMENT
 * or LPTBUS_ERROR_SYSTEM when the file cannot be written. */
LPTBUS_BENCH_API int lptbus_bench_start_vcd(lptbus_bench *bench, const char *path);
LPTBUS_BENCH_API void lptbus_bench_stop_vcd(lptbus_bench *bench);

/* What liblptbus calls, once, when a process starts with LPTBUS_BENCH set
 * (see `lptbus sim`): builds the process's bench from those options and
 * hands back its services and clock, which liblptbus then uses in place of
 * its own. At exit the bench writes its report, its SVG and trace where
 * the options say. Returns LPTBUS_OK or LPTBUS_ERROR_ARGUMENT; a program has
 * no need to call it. */
LPTBUS_BENCH_API int lptbus_bench_attach_process(const char *options, lptbus_platform *services,
                                                 unsigned long long (**now_ns)(void *context),
                                                 void **clock_context);

#ifdef __cplusplus
}
#endif

#endif /* LPTBUS_BENCH_H */
