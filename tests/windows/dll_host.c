/* A C host of the DLL, built against its import library: it calls the
 * functions and shares the three data objects with the library. The port is
 * a little recorder of its own, installed through lptbus_set_platform. */
#include <stdio.h>
#include <string.h>

#include "lptbus.h"

enum { kLpt1 = 0x378, kPattern = 0x5A, kAllOnes = 0xFF, kSomeAddress = 0x40 };

static int failures;
static int last_address;
static int last_value;
static int sleeps;

static int read_port(void *context, int address)
{
    (void)context;
    last_address = address;
    return kAllOnes;
}

static void write_port(void *context, int address, int value)
{
    (void)context;
    last_address = address;
    last_value = value;
}

static void sleep_ms(void *context, int milliseconds)
{
    (void)context;
    (void)milliseconds;
    ++sleeps;
}

static void check(int ok, const char *what)
{
    if (!ok) {
        printf("FAILED: %s\n", what);
        ++failures;
    }
}

int main(void)
{
    const lptbus_platform recorder = {NULL, read_port, write_port, sleep_ms, NULL};
    char text[32] = "x";

    check(lptbus_version() == LPTBUS_VERSION_NUMBER, "lptbus_version() is the header's version");

    lptbus_set_platform(&recorder);
    out32(kLpt1, kPattern);
    check(last_address == kLpt1 && last_value == kPattern, "out32 reaches the host's port service");
    check(inp32(kLpt1 + 1) == kAllOnes && last_address == kLpt1 + 1, "inp32 reads through the host's port service");
    check(init_iic(1) == 0, "init_iic finds no adapter on a port that reads all ones");

    /* The library and the host see one and the same object. */
    lcd_BACKLIGHT = 0;
    lcd_backlight(7);
    check(lcd_BACKLIGHT == 7, "lcd_backlight stores its argument in lcd_BACKLIGHT");
    lcd_ADRESS = kSomeAddress;
    lcd_init();
    check(lcd_ADRESS == 0 && lcd_BACKLIGHT == 1, "lcd_init resets lcd_ADRESS and lcd_BACKLIGHT");
    check(sleeps > 0, "lcd_init sleeps through the host's sleep service");
    strcpy(lcd_STRING, "left by the host");
    lcd_read_str(0, 0, text);
    check(lcd_STRING[0] == '\0' && text[0] == '\0', "lcd_read_str writes lcd_STRING and copies it out");

    lptbus_set_platform(NULL);
    if (failures == 0) printf("the DLL's functions and data objects work from C\n");
    return failures == 0 ? 0 : 1;
}
