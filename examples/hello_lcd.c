/*
 * A host program in plain C: find the adapter, list the expanders that
 * answer, and write a line on the display at sub-address 0.
 *
 * On real hardware the process needs I/O permission for the port first
 * (on Linux: ioperm(0x378, 3, 1) as root); the library never asks for it.
 */
#include <stdio.h>

#include <lptbus.h>

enum { EXPANDER_COUNT = 8 };

int main(void)
{
    int port = init_iic(0);
    if (port == 0) {
        fprintf(stderr, "no adapter found on 0x278, 0x3BC or 0x378\n");
        return 2;
    }
    printf("adapter on port 0x%03X\n", (unsigned)port);

    for (int sub = 0; sub < EXPANDER_COUNT; ++sub) {
        int pins = 0;
        if (_iic_rx_pcf8574(&pins, sub))
            printf("expander %d (address byte 0x%02X): pins 0x%02X\n", sub, 0x70 + 2 * sub,
                   (unsigned)pins);
    }

    lcd_init();
    lcd_write_str("Hello from C");
    deinit_iic();
    return 0;
}
