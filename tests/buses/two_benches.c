/*
 * Two benches driven at once from two threads, in C, as a host drives two
 * ports: each thread opens a bus on its own bench (lptbus_bus_open_platform
 * on the bench's services) and works it; neither bench sees the other's
 * traffic. Exit status 0 when every check holds.
 */
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include <lptbus.h>
#include <lptbus_bench.h>

enum { WRITES = 100 };

struct worker {
    const char *options; /* the bench */
    const char *text;    /* what the thread writes on its display */
    int first_byte;      /* and on its second expander, counting up */
    lptbus_bench *bench;
    lptbus_bus bus;
    int failures;
};

static void check(struct worker *worker, int condition, const char *what)
{
    if (!condition) {
        fprintf(stderr, "FAILED (%s): %s\n", worker->text, what);
        ++worker->failures;
    }
}

static void *work(void *argument)
{
    struct worker *worker = argument;
    lptbus_platform services;
    unsigned long long (*now_ns)(void *) = NULL;
    void *clock = NULL;
    lptbus_lcd_pins pins;
    lptbus_lcd lcd;
    char back[LPTBUS_LCD_UTF8_SIZE(16)];
    int n;

    lptbus_bench_services(worker->bench, &services, &now_ns, &clock);
    check(worker, lptbus_bus_open_platform(&services, now_ns, clock, 0, &worker->bus) == LPTBUS_OK, "open");
    lptbus_lcd_wiring(LPTBUS_LCD_CLASSIC, &pins);
    lptbus_lcd_setup(&lcd, 0x38, &pins, 16, 2);
    check(worker, lptbus_bus_lcd_init(worker->bus, &lcd) == LPTBUS_OK, "lcd init");
    for (n = 0; n < WRITES; ++n) {
        check(worker, lptbus_bus_lcd_print_at(worker->bus, &lcd, 0, 0, worker->text) == LPTBUS_OK, "print");
        check(worker, lptbus_bus_expander_write(worker->bus, 0x39, (worker->first_byte + n) & 0xFF) == LPTBUS_OK,
              "expander write");
    }
    check(worker, lptbus_bus_lcd_read_utf8(worker->bus, &lcd, 0, 0, (int)strlen(worker->text), back, sizeof back)
                      == LPTBUS_OK,
          "read back");
    check(worker, strcmp(back, worker->text) == 0, "the text read back");
    check(worker, lptbus_bus_close(worker->bus) == LPTBUS_OK, "close");
    return NULL;
}

static int picture_starts_with(const lptbus_bench *bench, const char *start)
{
    char picture[512];
    lptbus_bench_picture(bench, picture, sizeof picture);
    return strncmp(picture, start, strlen(start)) == 0;
}

int main(void)
{
    struct worker workers[2] = {
        {"--expanders 0,1", "left thread", 0x00, NULL, 0, 0},
        {"--expanders 0,1 --access-ns 250", "right thread", 0x80, NULL, 0, 0},
    };
    pthread_t threads[2];
    int i;
    int failures = 0;

    for (i = 0; i < 2; ++i) {
        if (lptbus_bench_create(workers[i].options, &workers[i].bench) != LPTBUS_OK) {
            fprintf(stderr, "no bench: %s\n", lptbus_bench_error());
            return 1;
        }
    }
    for (i = 0; i < 2; ++i) pthread_create(&threads[i], NULL, work, &workers[i]);
    for (i = 0; i < 2; ++i) pthread_join(threads[i], NULL);

    check(&workers[0], picture_starts_with(workers[0].bench, "+----------------+\n|left thread     |\n"),
          "the left bench's display");
    check(&workers[1], picture_starts_with(workers[1].bench, "+----------------+\n|right thread    |\n"),
          "the right bench's display");
    check(&workers[0], lptbus_bench_pins(workers[0].bench, 0x39) == WRITES - 1, "the left expander's last byte");
    check(&workers[1], lptbus_bench_pins(workers[1].bench, 0x39) == (0x80 + WRITES - 1) % 256,
          "the right expander's last byte");
    check(&workers[0], lptbus_bus_port(LPTBUS_DEFAULT_BUS) == LPTBUS_ERROR_NOT_OPEN, "the default bus stays shut");
    for (i = 0; i < 2; ++i) {
        failures += workers[i].failures;
        lptbus_bench_destroy(workers[i].bench);
    }
    if (failures == 0) printf("two benches, two threads: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
