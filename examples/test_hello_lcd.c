/*
 * A unit test of a user's own display code, without hardware: the code runs
 * on a virtual bench (lptbus_bench.h), and the test reads the display's
 * picture back as text.
 *
 * The code under test is greet(): it finds the adapter, sets up the display
 * and writes a greeting on its first line. The tests: the greeting appears
 * on a working bench, and greet() reports failure when the expander that
 * carries the display does not answer.
 *
 * Build: cc test_hello_lcd.c $(pkg-config --cflags --libs lptbus-bench)
 */
#include <stdio.h>
#include <string.h>

#include <lptbus.h>
#include <lptbus_bench.h>

/* ---- the code under test ---- */

enum { DISPLAY_SUB_ADDRESS = 0 };

/* Writes "Hello, NAME" on the display; 1 when done, 0 when no adapter or
 * display answered. */
static int greet(const char *name)
{
    char line[40];
    int pins = 0;

    if (init_iic(0) == 0) return 0;
    if (!_iic_rx_pcf8574(&pins, DISPLAY_SUB_ADDRESS)) return 0;
    lcd_init();
    snprintf(line, sizeof line, "Hello, %s", name);
    lcd_write_str(line);
    return 1;
}

/* ---- the tests ---- */

static int failures = 0;

static void check(int condition, const char *what)
{
    if (!condition) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

static void greeting_shows_on_the_first_line(void)
{
    lptbus_bench *bench = NULL;
    char picture[1024];

    check(lptbus_bench_create("", &bench) == LPTBUS_OK, "the default bench is built");
    if (bench == NULL) return;
    lptbus_bench_install(bench);
    check(greet("Ada") == 1, "greet() reports success");
    lptbus_bench_picture(bench, picture, sizeof picture);
    check(strstr(picture, "|Hello, Ada      |\n|                |\n") != NULL, "the greeting is on line 1");
    check(lptbus_bench_transaction_count(bench) > 0, "the bus carried it");
    lptbus_bench_destroy(bench);
}

static void an_absent_expander_is_reported(void)
{
    lptbus_bench *bench = NULL;
    char picture[1024];

    check(lptbus_bench_create("--absent 0", &bench) == LPTBUS_OK, "a bench without the expander is built");
    if (bench == NULL) return;
    lptbus_bench_install(bench);
    check(greet("Ada") == 0, "greet() reports the missing display");
    lptbus_bench_picture(bench, picture, sizeof picture);
    check(strstr(picture, "Hello") == NULL, "nothing is written");
    lptbus_bench_destroy(bench);
}

static void a_bad_option_is_refused(void)
{
    lptbus_bench *bench = NULL;

    check(lptbus_bench_create("--geometry 7x7", &bench) == LPTBUS_ERROR_ARGUMENT, "a bad geometry is refused");
    check(bench == NULL, "no bench is made");
    check(strstr(lptbus_bench_error(), "--geometry") != NULL, "the error names the option");
}

int main(void)
{
    greeting_shows_on_the_first_line();
    an_absent_expander_is_reported();
    a_bad_option_is_refused();
    if (failures == 0) printf("all tests passed\n");
    return failures == 0 ? 0 : 1;
}
