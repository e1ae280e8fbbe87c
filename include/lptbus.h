/*
 * lptbus — drive an I2C bus through a PC parallel port.
 *
 * A small open-collector adapter on the port pulls SCL and SDA low from
 * data bits 0 and 1 and reads them back through status bits 3 and 6. On that
 * bus the library talks to PCF8574-type I/O expanders and to an
 * HD44780-compatible character display on the expander at sub-address 0.
 *
 * Every argument and result is a 32-bit signed integer unless a pointer is
 * named. The library keeps process-wide state and has no locks: the host
 * serialises every call.
 */
#ifndef LPTBUS_H
#define LPTBUS_H

#define LPTBUS_VERSION_MAJOR 1
#define LPTBUS_VERSION_MINOR 0
#define LPTBUS_VERSION_PATCH 0
#define LPTBUS_VERSION_NUMBER \
    (LPTBUS_VERSION_MAJOR * 10000 + LPTBUS_VERSION_MINOR * 100 + LPTBUS_VERSION_PATCH)

#if defined(_WIN32) || defined(__CYGWIN__)
#  if defined(LPTBUS_STATIC)
#    define LPTBUS_API
#  elif defined(LPTBUS_BUILDING)
#    define LPTBUS_API __declspec(dllexport)
#  else
#    define LPTBUS_API __declspec(dllimport)
#  endif
#else
#  define LPTBUS_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Platform services ---------------------------------------------------
 * Everything the library does to the outside world goes through these four
 * services. The built-in ones use the x86 `in`/`out` instructions (the
 * process must already hold I/O permission for every address it lets the
 * library touch; the library never asks for it), the operating system's
 * sleep and standard output. On a build for a processor other than x86 the
 * built-in port service reads 0xFF and writes nothing: plug in your own.
 */
typedef struct lptbus_platform {
    void *context;                                             /* handed back to every service */
    int  (*port_read)(void *context, int address);             /* one read of I/O address 0..0xFFFF; the library keeps the low 8 bits */
    void (*port_write)(void *context, int address, int value); /* one write; value 0..255 */
    void (*sleep_ms)(void *context, int milliseconds);         /* 0 gives up the rest of the time slice */
    void (*console_write)(void *context, const char *text);    /* text for standard output */
} lptbus_platform;

/* Copies *platform. NULL restores the built-in services; a NULL member uses
 * the built-in service for that one job. */
LPTBUS_API void lptbus_set_platform(const lptbus_platform *platform);

/* Copies the services in use now into *platform (the built-in ones where no
 * host service is installed), so that a host can put them back later. A NULL
 * argument does nothing. */
LPTBUS_API void lptbus_get_platform(lptbus_platform *platform);

LPTBUS_API int lptbus_version(void);

/* ---- Raw port access ---------------------------------------------------- */
LPTBUS_API int  wait_port(void);               /* port_delay dummy reads of the data register; 0 */
LPTBUS_API void set_port_delay(int count);     /* the unit of all bus timing, in port reads */
LPTBUS_API int  inp32(int address);            /* one read of I/O address (low 16 bits); byte */
LPTBUS_API void out32(int address, int value); /* one write of the low 8 bits of value */
LPTBUS_API int  get_status(int unused);        /* status register byte */
LPTBUS_API int  set_strobe(int value);         /* writes low 8 bits of value + 2 to control; returns value */
LPTBUS_API int  io_enable(void);               /* control 0x06; 1 */
LPTBUS_API int  io_disable(void);              /* control 0x02; 1 */
LPTBUS_API void byte_out(int value);           /* control 0x07, then data byte */
LPTBUS_API int  byte_in(int unused);           /* data lines read as input; byte */

/* ---- Adapter and port --------------------------------------------------- */
/* selector 0 searches 0x278, 0x3BC, 0x378; 1 = 0x378, 2 = 0x278, 3 = 0x3BC,
 * anything else 0x378. Returns the port address, or 0 if no adapter answered. */
LPTBUS_API int init_iic(int selector);
LPTBUS_API int iic_ok(void);                   /* probe: first status byte, or 0 */
LPTBUS_API int deinit_iic(void);               /* restores the saved control byte; 0 */

typedef struct lptbus_port_report {
    int address;
    int status;
    int loopback_set;
    int loopback_clear;
    int sda_low;
    int scl_low;
} lptbus_port_report;

LPTBUS_API int lptbus_probe_ports(int selector, lptbus_port_report *reports, int capacity);

/* ---- Bus lines (high = released) ---------------------------------------- */
LPTBUS_API int sda_high(void);
LPTBUS_API int sda_low(void);
LPTBUS_API int scl_high(void);
LPTBUS_API int scl_low(void);
LPTBUS_API int read_sda(void);                 /* 1 when SDA reads high */
LPTBUS_API int read_scl(void);                 /* 1 when SCL reads high */
LPTBUS_API int read_int(void);                 /* status bit 5 as read */

/* ---- Bus transfers ------------------------------------------------------ */
LPTBUS_API int iic_start(void);                /* 0 */
LPTBUS_API int iic_stop(void);                 /* 0 */
LPTBUS_API int iic_send_byte(int data);        /* 1 when acknowledged */
LPTBUS_API int iic_read_byte(int ack);         /* byte; ack non-zero answers ACK */

/* ---- PCF8574 expanders (sub-address 0..7) -------------------------------- */
LPTBUS_API int iic_tx_pcf8574(int data, int sub_address);     /* 1 when address and data acknowledged */
LPTBUS_API int _iic_rx_pcf8574(int *value, int sub_address);  /* 1 when acknowledged; *value = pins or 0 */
LPTBUS_API int iic_rx_pcf8574(int sub_address);               /* pins, or 0 without acknowledge */

/* ---- HD44780 display on the expander at sub-address 0 -------------------- */
LPTBUS_API int  lcd_get_adress(void);                          /* address counter, or -1 when busy */
LPTBUS_API void lcd_init(void);
LPTBUS_API int  lcd_instr(int instruction);
LPTBUS_API int  lcd_wchar(int character);
LPTBUS_API int  lcd_rchar(int *character, int address);
LPTBUS_API int  lcd_write_str(const char *text);               /* at most 16 characters; 1 */
LPTBUS_API int  lcd_read_str(int count, int address, char *destination); /* at most 31; 1 */
LPTBUS_API int  lcd_backlight(int on);

LPTBUS_API extern int  lcd_BACKLIGHT;          /* backlight flag, 0 = off */
LPTBUS_API extern int  lcd_ADRESS;             /* set to 0 by lcd_init */
LPTBUS_API extern char lcd_STRING[32];         /* text of the last lcd_read_str */

/* ---- Opening a real port (extension) -------------------------------------
 * One call gives the library a real parallel port: it installs port services
 * that reach the port (with the built-in sleep and console) in place of the
 * ones installed before, which lptbus_close_port() puts back. Linux has two
 * ways in:
 *   ppdev       the kernel's /dev/parportN; open to members of the `lp` group,
 *               no root needed. The port's three registers become ioctls.
 *   direct I/O  the x86 in/out instructions, after ioperm() grants the three
 *               registers of the port: root or the CAP_SYS_RAWIO capability.
 * Either way the library reaches only those registers: every other I/O
 * address reads 0xFF and ignores writes, as an address with no port behind
 * it, so init_iic(0) can search the three standard ports without harm.
 *
 * `base` is where the library sees the port: 0x378, 0x278 or 0x3BC, the
 * addresses init_iic names; 0 asks for whatever is there (see each call).
 * Each call returns LPTBUS_OK or one of the negative codes below. A failed
 * open installs nothing and leaves a message for lptbus_port_error(). An
 * open while a port is open closes that one first. The state lives in the
 * library, one port per process. On systems other than Linux every open fails
 * with LPTBUS_ERROR_UNSUPPORTED: install port services of your own there.
 */
#define LPTBUS_OK                  0
#define LPTBUS_ERROR_NO_DEVICE    (-1) /* no such port or device */
#define LPTBUS_ERROR_BUSY         (-2) /* claimed by another program or by the printer driver lp */
#define LPTBUS_ERROR_PERMISSION   (-3) /* ppdev: not in the lp group; direct I/O: not root, no CAP_SYS_RAWIO */
#define LPTBUS_ERROR_NO_PORT_IO   (-4) /* ioperm answered ENOSYS: no port I/O on this kernel or sandbox */
#define LPTBUS_ERROR_NOT_X86      (-5) /* direct I/O needs an x86 processor */
#define LPTBUS_ERROR_ARGUMENT     (-6) /* base is not 0, 0x378, 0x278 or 0x3BC */
#define LPTBUS_ERROR_SYSTEM       (-7) /* any other refusal of the operating system */
#define LPTBUS_ERROR_UNSUPPORTED  (-8) /* no way to open a port on this system */

/* ppdev. With device NULL, opens the /dev/parportN that the kernel lists at
 * `base` in /proc/sys/dev/parport/parportN/base-addr; base 0 takes the first
 * port listed at a standard address, seen there. A named device (e.g.
 * "/dev/parport1") is seen at `base` wherever its registers really are, so a
 * PCI or PCIe card at 0xD010 works as 0x378; base 0 then means 0x378. The
 * device is claimed exclusively where the kernel allows it. */
LPTBUS_API int lptbus_open_ppdev(int base, const char *device);

/* Direct I/O for the three registers of the port at `base`; base 0 asks for
 * all three standard ports, the ones init_iic(0) searches. */
LPTBUS_API int lptbus_open_direct(int base);

/* ppdev first, then direct I/O: the one call a host makes. When both fail,
 * the result is ppdev's error if it found a port it could not use, else the
 * direct I/O error; the message says why each way failed. */
LPTBUS_API int lptbus_open_port(int base);

/* Releases and closes the ppdev device, or gives back the I/O permission, and
 * puts back the port services installed before the open. Does nothing when
 * no port is open. Call deinit_iic() first if you want the control byte back. */
LPTBUS_API void lptbus_close_port(void);

/* What is wrong and what to do, for the last failed open (for example that
 * the user belongs in the `lp` group, or that the kernel has no parallel
 * port); an empty string after a successful one. The text stays valid until
 * the next open. */
LPTBUS_API const char *lptbus_port_error(void);

#ifdef __cplusplus
}
#endif

#endif /* LPTBUS_H */
