/*
 * lptbus — drive an I2C bus through a PC parallel port.
 *
 * A small open-collector adapter on the port pulls SCL and SDA low from
 * data bits 0 and 1 and reads them back through status bits 3 and 6. On that
 * bus the library talks to PCF8574-type I/O expanders and to an
 * HD44780-compatible character display on the expander at sub-address 0.
 *
 * Every argument and result is a 32-bit signed integer unless a pointer is
 * named. The classic functions and the lptbus_ calls without a bus argument
 * drive the default bus, which the library keeps for the whole process;
 * a host opens more buses of its own by handle (see "Buses of the host's
 * own"). Every bus has a lock, and every call holds its bus's. Apart from
 * those buses the library allocates nothing, and it writes no text but the
 * display's "TimeOut busy\n" (see the display functions).
 *
 * A host calls init_iic first and goes on only when it returns non-zero.
 * Until then every function that addresses the adapter (all but inp32, out32,
 * set_port_delay, init_iic, the lptbus_ functions and the display functions,
 * whose bus transfers then come to nothing) touches no port and returns 0.
 */
#ifndef LPTBUS_H
#define LPTBUS_H

/* The version of this header. A library with the same major version takes
 * every call written against it. */
#define LPTBUS_VERSION_MAJOR 1
#define LPTBUS_VERSION_MINOR 0
#define LPTBUS_VERSION_PATCH 0
/* As one number, major * 10000 + minor * 100 + patch: 10000 for 1.0.0. */
#define LPTBUS_VERSION_NUMBER \
    (LPTBUS_VERSION_MAJOR * 10000 + LPTBUS_VERSION_MINOR * 100 + LPTBUS_VERSION_PATCH)

/* A host may define LPTBUS_API itself, e.g. empty for a parser such as cffi's
 * that reads the declarations without a compiler's attributes. */
#ifndef LPTBUS_API
#  if defined(_WIN32) || defined(__CYGWIN__)
#    if defined(LPTBUS_STATIC)
#      define LPTBUS_API
#    elif defined(LPTBUS_BUILDING)
#      define LPTBUS_API __declspec(dllexport)
#    else
#      define LPTBUS_API __declspec(dllimport)
#    endif
#  else
#    define LPTBUS_API __attribute__((visibility("default")))
#  endif
#endif

/* Calling convention: every function is the C default, cdecl, also in the
 * 32-bit Windows DLL (64-bit Windows has one convention only). A host that
 * assumes stdcall must say cdecl: Delphi declares `...; cdecl; external
 * 'lptbus.dll'`, Python's ctypes loads the DLL with CDLL, not WinDLL. VB6's
 * Declare calls stdcall only and needs a stdcall wrapper. Names are
 * exported undecorated, as declared here. */

#ifdef __cplusplus
extern "C" {
#endif

/* The version of the library loaded at run time, as LPTBUS_VERSION_NUMBER.
 * A host checks lptbus_version() / 10000 == LPTBUS_VERSION_MAJOR. */
LPTBUS_API int lptbus_version(void);

/* ---- Platform services ---------------------------------------------------
 * Everything the library does to the outside world goes through these four
 * services. The built-in ones use the x86 `in`/`out` instructions (the
 * process must already hold I/O permission for every address it lets the
 * library touch; these services never ask for it, lptbus_open_port does),
 * the operating system's sleep and standard output. On a build for a
 * processor other than x86 the built-in port service reads 0xFF and writes
 * nothing: plug in your own.
 *
 * The layout of this struct is fixed for major version 1: no member is
 * added, removed or reordered.
 */
typedef struct lptbus_platform {
    void *context;                                             /* handed back to every service */
    int  (*port_read)(void *context, int address);             /* one read of I/O address 0..0xFFFF; the library keeps the low 8 bits */
    void (*port_write)(void *context, int address, int value); /* one write; value 0..255 */
    void (*sleep_ms)(void *context, int milliseconds);         /* 0 gives up the rest of the time slice */
    void (*console_write)(void *context, const char *text);    /* text for standard output */
} lptbus_platform;

/* Copies *platform. NULL restores the built-in services; a NULL member uses
 * the built-in service for that one job. The struct itself may go once the
 * call returns, but the functions it points to and the context are called
 * until the next lptbus_set_platform replaces them: they must stay valid that
 * long. (From Python's ctypes, keep a reference to every CFUNCTYPE object and
 * to the context for as long as they are installed.) Every port access of
 * the library is one call of port_read or port_write, in program order. */
LPTBUS_API void lptbus_set_platform(const lptbus_platform *platform);

/* Copies the services in use now into *platform (the built-in ones where no
 * host service is installed), so that a host can put them back later. A NULL
 * argument does nothing. */
LPTBUS_API void lptbus_get_platform(lptbus_platform *platform);

/* ---- Clock (extension) ----------------------------------------------------
 * The display driver (lptbus_lcd_) times the display's execution by a clock:
 * nanoseconds from any fixed point, never going back. The built-in one is the
 * processor's steady clock; a host whose port is not real time (a simulated
 * bench) installs its own, beside its platform services. The driver waits by
 * dummy reads of the port's data register until the clock says enough: each
 * read costs port time like every bus delay, and the clock is never spun on
 * without one. NULL restores the built-in clock. The function and the context
 * are called until the next lptbus_set_clock replaces them. */
LPTBUS_API void lptbus_set_clock(unsigned long long (*now_ns)(void *context), void *context);
/* The clock in use now, so that a host can put it back later. Either pointer
 * may be NULL. */
LPTBUS_API void lptbus_get_clock(unsigned long long (**now_ns)(void *context), void **context);

/* ---- Raw port access ------------------------------------------------------
 * The port's registers: data at the port address, status at + 1, control at
 * + 2. Values are register bits as read and written, not connector levels. */

/* One delay: port_delay dummy reads of the data register, none when it is 0
 * or below. The unit of all bus timing. Returns 0. */
LPTBUS_API int  wait_port(void);
/* Sets port_delay (0 at load), used from the next delay on; it keeps its
 * value across init_iic and deinit_iic. Works with no port open. */
LPTBUS_API void set_port_delay(int count);
/* One read of any I/O address (its low 16 bits); the byte read, 0..255.
 * Works with no port open. */
LPTBUS_API int  inp32(int address);
/* One write of the low 8 bits of value to any I/O address (its low 16 bits).
 * Works with no port open. */
LPTBUS_API void out32(int address, int value);
/* One read of the status register; the byte, 0..255. The argument is not
 * used. Status bits: 3 (ERROR) reads 1 while SCL is low, 6 (ACK) reads 1
 * while SDA is low, 4 (SELECT) follows control bit 3 (SELECT IN) through the
 * adapter's loop-back, 5 (PAPER END) is the interrupt input as read. */
LPTBUS_API int  get_status(int unused);
/* Writes the low 8 bits of value + 2 to the control register: an addition,
 * so 2 writes 0x04 and 254 writes 0x00. Returns value unchanged. */
LPTBUS_API int  set_strobe(int value);
/* Control 0x06: INIT set, the adapter's I/O enable. Returns 1. */
LPTBUS_API int  io_enable(void);
/* Control 0x02: INIT clear. Returns 1. */
LPTBUS_API int  io_disable(void);
/* Control 0x07, then the low 8 bits of value on the data lines. The next bus
 * line change writes the library's own copy of the drivers over it. */
LPTBUS_API void byte_out(int value);
/* Turns the data lines to input (control bit 5; a bidirectional port), reads
 * them inside a pulse on AUTOFEED and turns them back; leaves control at
 * 0x02. The byte read, 0..255. The argument is not used. */
LPTBUS_API int  byte_in(int unused);

/* ---- Adapter and port ---------------------------------------------------- */

/* Chooses the port and probes the adapter on it. selector 0 searches 0x278,
 * 0x3BC, 0x378 in that order and takes the first on which the probe passes;
 * 1 = 0x378, 2 = 0x278, 3 = 0x3BC, any other value 0x378, and for these the
 * port's control byte is saved first for deinit_iic. Returns the port
 * address, which is then the open port, or 0 when no adapter answered (no
 * port open). Every port probed is left with both bus lines released. */
LPTBUS_API int init_iic(int selector);
/* The probe, again, on the open port: SDA must read released, the status
 * register must not read 0x00, and status SELECT must follow control SELECT
 * IN through a set and a clear (two delays of settle time each). Releases
 * both bus lines, so call it between transactions. Returns the first status
 * byte it read (non-zero) when the adapter answered, else 0. */
LPTBUS_API int iic_ok(void);
/* Writes back the control byte saved by the last init_iic that named a port
 * (0x00 if none did). The port stays open. Returns 0. */
LPTBUS_API int deinit_iic(void);

/* What the probe sees on one port. Fields are 1 or 0 unless said otherwise.
 * The layout is fixed for major version 1. */
typedef struct lptbus_port_report {
    int address;         /* the port's address */
    int status;          /* the status byte with both lines released and SELECT IN clear, 0..255 */
    int loopback_set;    /* status SELECT read 1 after SELECT IN was set */
    int loopback_clear;  /* status SELECT read 0 after SELECT IN was cleared again */
    int sda_low;         /* SDA read low in that status byte (a slave, or a short, holds it) */
    int scl_low;         /* SCL read low in it */
} lptbus_port_report;

/* Looks at the ports init_iic(selector) would try, in its order, without
 * opening any: for each, releases both bus lines, reads the status with
 * SELECT IN clear, then sets and clears SELECT IN with the probe's settle
 * time; leaves control at 0x02. Fills reports[0 .. capacity - 1] at most and
 * touches no port beyond those. Returns the number of ports the selector
 * covers (3 for a search, else 1), also when reports is NULL. An adapter
 * that answers the loop-back on a port whose SDA reads low is one the classic
 * probe refuses: a stuck slave, which a few clock pulses may free. */
LPTBUS_API int lptbus_probe_ports(int selector, lptbus_port_report *reports, int capacity);

/* ---- Bus lines ------------------------------------------------------------
 * High means released: the adapter can only pull a line low, and a released
 * line reads low while another device holds it. A driver writes the
 * library's copy of both drivers to the data register (bit 0 SCL, bit 1 SDA,
 * 1 = pulled low) and waits one delay; it returns 0. A sensor is one read of
 * the status register. */
LPTBUS_API int sda_high(void);
LPTBUS_API int sda_low(void);
LPTBUS_API int scl_high(void);
LPTBUS_API int scl_low(void);
/* 1 when SDA reads high, 0 when low (status bit 6 inverted). */
LPTBUS_API int read_sda(void);
/* 1 when SCL reads high, 0 when low (status bit 3 inverted). */
LPTBUS_API int read_scl(void);
/* Status bit 5 as read, not inverted: the level of the interrupt input. An
 * expander's INT output is active low, so 0 means an interrupt is pending. */
LPTBUS_API int read_int(void);

/* ---- Bus transfers --------------------------------------------------------
 * A transaction is iic_start, bytes, iic_stop; iic_start inside one is a
 * repeated START. After every release of SCL the master waits while a slave
 * holds it low (clock stretching), for at most LPTBUS_SCL_WAIT_READS status
 * reads: past that the operation stops where it is and returns 0. */

/* The clock-stretch bound of every wait on SCL in the library: this many
 * status reads that all found SCL low, about 0.1 s on real hardware. */
#define LPTBUS_SCL_WAIT_READS 100000


/* Clock stretching (extension). honoured non-zero (the setting at load):
 * after every release of SCL the master reads it back and waits while a
 * slave holds it low, as above. 0: it does not read SCL back, and every bus
 * operation (these, the transfers and the display driver below) saves one
 * port access per clock: 3 accesses per bit sent, 28 per byte in a streamed
 * transaction. Safe only when no device on the bus ever stretches the clock:
 * PCF8574 expanders and the HD44780 backpacks on them do not; some sensors,
 * EEPROMs and microcontroller slaves do, and a stretch the master does not
 * wait for loses or shortens that clock pulse (a bit misread, a START or
 * STOP that did not happen). SCL is then held high for the port delay alone,
 * one access shorter than with the read-back: find the delay for a speed mode
 * with the setting as it will be used. */
LPTBUS_API void lptbus_set_clock_stretching(int honoured);
/* 1 while clock stretching is honoured, 0 when it is not. */
LPTBUS_API int  lptbus_get_clock_stretching(void);

/* START. Returns 0. */
LPTBUS_API int iic_start(void);
/* STOP. Returns 0. */
LPTBUS_API int iic_stop(void);
/* Sends the low 8 bits of data, most significant first. Returns 1 when the
 * slave acknowledged (SDA low in the ninth clock), 0 when not. */
LPTBUS_API int iic_send_byte(int data);
/* Receives a byte and answers ACK when ack is non-zero, NACK when 0 (for the
 * last byte before a STOP). Returns the byte, 0..255; 255 when no slave
 * drives SDA. */
LPTBUS_API int iic_read_byte(int ack);

/* ---- PCF8574 expanders ----------------------------------------------------
 * By sub-address 0..7 (its three address pins), not checked: the address
 * byte is the low 8 bits of 0x70 + 2 * sub-address for writing, 0x71 + 2 *
 * sub-address for reading. One data byte per transaction. */

/* The 7-bit addresses of the two kinds, each the first of eight set by the
 * three address pins. The classic functions address the PCF8574A's. */
#define LPTBUS_PCF8574_ADDRESS  0x20 /* PCF8574: 0x20..0x27 */
#define LPTBUS_PCF8574A_ADDRESS 0x38 /* PCF8574A: 0x38..0x3F */
#define LPTBUS_EXPANDER_SUB_ADDRESSES 8

/* Writes the low 8 bits of data to the pins. Returns 1 when the address and
 * the data byte were both acknowledged, else 0; a failed write ends without
 * STOP (the next START closes it). These two calls make their accesses as
 * they always have; with SCL read back (see lptbus_set_clock_stretching)
 * they also return 0 when SDA read low as their START began: a slave still
 * sending held it, no START reached the bus, and what read as acknowledges
 * were its bits. lptbus_i2c_transfer frees such a bus first. */
LPTBUS_API int iic_tx_pcf8574(int data, int sub_address);
/* Reads the pins, always ending with STOP. Returns 1 when the address was
 * acknowledged and the pins read, else 0 (also when a device held SCL past
 * the clock-stretch bound in the data byte, or SDA before the START);
 * *value receives the pins (0..255), or 0. */
LPTBUS_API int _iic_rx_pcf8574(int *value, int sub_address);
/* Reads the pins. Returns them, or 0 without acknowledge: a missing expander
 * looks like one whose pins all read low. */
LPTBUS_API int iic_rx_pcf8574(int sub_address);

/* ---- HD44780 display on the expander at sub-address 0 ---------------------
 * Pins: P0 E, P1 R/W, P2 RS, P3 backlight, P4..P7 DB4..DB7; every byte
 * crosses as two halves, high first, each a pulse on E. Before each byte the
 * library polls the busy flag: up to 10 tries, each printing "TimeOut busy\n"
 * through the platform's console service when it finds the display busy. */

/* One busy poll. Returns the address counter (0..127), or -1 when the
 * display was still busy after 10 tries. */
LPTBUS_API int  lcd_get_adress(void);
/* Initialises the display into 4-bit mode: 2 lines, 5x8 dots, cleared,
 * display and cursor on, address increment; sets lcd_BACKLIGHT to 1 and
 * lcd_ADRESS to 0. Sleeps 15 ms and 5 ms on the way. */
LPTBUS_API void lcd_init(void);
/* Sends an instruction byte (its low 8 bits). Returns 0 when the busy poll
 * gave up (nothing sent), else 1 when the last expander write of the second
 * half was acknowledged and 0 when not. */
LPTBUS_API int  lcd_instr(int instruction);
/* Writes a character (its low 8 bits) at the address counter. Returns as
 * lcd_instr. */
LPTBUS_API int  lcd_wchar(int character);
/* Sets the DDRAM address (0..127), then reads the character there into
 * *character (0..255); *character is left alone when the second poll gives
 * up or character is NULL. Returns the address instruction's result, as
 * lcd_instr: it says nothing about the read. */
LPTBUS_API int  lcd_rchar(int *character, int address);
/* Writes text at the address counter: a string of up to 16 characters whole,
 * a longer one cut to its first 16. Returns 1. */
LPTBUS_API int  lcd_write_str(const char *text);
/* Reads count characters (at most 31; 0 or less reads none) from address on
 * into lcd_STRING with a terminator, then copies lcd_STRING up to its first 0
 * byte into destination, which needs room for count + 1 bytes (32 at most).
 * Returns 1. */
LPTBUS_API int  lcd_read_str(int count, int address, char *destination);
/* Stores on in lcd_BACKLIGHT unchanged, then writes the backlight pin alone
 * (0x08 when on is non-zero, else 0x00; no busy poll). Returns 1 when that
 * write was acknowledged, else 0. */
LPTBUS_API int  lcd_backlight(int on);

/* Display data a host may read and write. lcd_BACKLIGHT: the backlight flag,
 * 0 = off; any non-zero value keeps the backlight pin high in every byte the
 * display functions write. lcd_ADRESS: set to 0 by lcd_init, otherwise left
 * to the host. lcd_STRING: the text of the last lcd_read_str and its
 * terminator. */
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
 * open leaves a message for lptbus_port_error() and installs port services
 * that refuse: every read gives 0xFF and every write is ignored, as at an
 * address with no port behind it, so init_iic then answers 0 and nothing
 * reaches a port the open was refused (the sleep and console in place stay).
 * The next open, lptbus_close_port() or lptbus_set_platform replaces them; a
 * host that never calls an open keeps the built-in services. An open while
 * a port is open closes that one first. These work on the default bus; a
 * host opens more ports, each a bus of its own, with lptbus_bus_open_port
 * and its kin (see "Buses of the host's own").
 *
 * Windows has one way in: a port-driver DLL of the inpout32 kind, whose
 * kernel driver opens the I/O space and whose exports Inp32 and Out32 (or
 * the stdcall-decorated _Inp32@4 and _Out32@8) reach the port. It reaches
 * the same registers as the Linux ways, and no others. There ppdev and
 * direct I/O fail with LPTBUS_ERROR_UNSUPPORTED, as does a DLL on Linux; on
 * other systems every open does: install port services of your own there.
 */
#define LPTBUS_OK                  0
#define LPTBUS_ERROR_NO_DEVICE    (-1) /* no such port or device */
#define LPTBUS_ERROR_BUSY         (-2) /* claimed by another program or by the printer driver lp */
#define LPTBUS_ERROR_PERMISSION   (-3) /* ppdev: not in the lp group; direct I/O: not root, no CAP_SYS_RAWIO;
                                        * DLL: its kernel driver is not running (run once as administrator) */
#define LPTBUS_ERROR_NO_PORT_IO   (-4) /* ioperm answered ENOSYS: no port I/O on this kernel or sandbox */
#define LPTBUS_ERROR_NOT_X86      (-5) /* direct I/O needs an x86 processor */
#define LPTBUS_ERROR_ARGUMENT     (-6) /* base is not 0, 0x378, 0x278 or 0x3BC; an empty device or DLL name */
#define LPTBUS_ERROR_SYSTEM       (-7) /* any other refusal of the operating system; a DLL that is no port driver */
#define LPTBUS_ERROR_UNSUPPORTED  (-8) /* no way to open a port on this system */
/* Results of the bus transfers and the display driver below. */
#define LPTBUS_ERROR_NACK_ADDRESS (-9)  /* no device acknowledged the address */
#define LPTBUS_ERROR_NACK_DATA    (-10) /* the device did not acknowledge a byte written to it */
#define LPTBUS_ERROR_TIMEOUT      (-11) /* a device held SCL low past the clock-stretch bound */
#define LPTBUS_ERROR_NOT_OPEN     (-12) /* init_iic has not found the adapter; a bus closed or never opened */
#define LPTBUS_ERROR_SDA_HELD     (-13) /* a device holds SDA low: bus recovery did not free it */

/* A sentence for a result code, for a host's messages: "no device
 * acknowledged the address" for LPTBUS_ERROR_NACK_ADDRESS, "success" for
 * LPTBUS_OK, "not a result code of lptbus" for any other value. The text is
 * static, never NULL, and needs no freeing. */
LPTBUS_API const char *lptbus_strerror(int code);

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

/* ppdev first, then direct I/O: the one call a host makes. Direct I/O is
 * tried only when ppdev has no port at `base` (LPTBUS_ERROR_NO_DEVICE: no
 * ppdev driver, no /dev/parportN there); a port that ppdev has but refuses
 * (busy, permission denied, any other error) is never taken by direct I/O,
 * and that error is returned. The message says why each way tried failed.
 * Windows: the port-driver DLL that lptbus_open_driver_dll(base, NULL)
 * finds. */
LPTBUS_API int lptbus_open_port(int base);

/* Windows: loads the port-driver DLL `name`, a file name that the system
 * looks for beside the program, in the system folders and on the PATH, or a
 * path. NULL tries, in order, the DLL named by the environment variable
 * LPTBUS_PORT_DRIVER and the standard driver, inpoutx64.dll in a 64-bit
 * program or inpout32.dll in a 32-bit one, and keeps the first that serves.
 * The DLL reaches the three registers of the port at `base`, or of all three
 * standard ports for base 0. A DLL that is not found gives
 * LPTBUS_ERROR_NO_DEVICE; one that is found but does not serve (lacks Inp32
 * or Out32, is built for the other width) gives LPTBUS_ERROR_SYSTEM, or
 * LPTBUS_ERROR_PERMISSION when its kernel driver is not running, and that
 * wins over a missing one; an empty name gives LPTBUS_ERROR_ARGUMENT. The
 * message names each DLL tried and why it did not serve. lptbus_close_port()
 * unloads it. Elsewhere: LPTBUS_ERROR_UNSUPPORTED. */
LPTBUS_API int lptbus_open_driver_dll(int base, const char *name);

/* Releases and closes the ppdev device, gives back the I/O permission, or
 * unloads the port-driver DLL, and puts back the port services installed
 * before the open (also after a failed open, unless the host has installed
 * services of its own since). Does nothing when no port is open. Call
 * deinit_iic() first if you want the control byte back. */
LPTBUS_API void lptbus_close_port(void);

/* What is wrong and what to do, for the last failed open (for example that
 * the user belongs in the `lp` group, or that the kernel has no parallel
 * port); an empty string after a successful one. The last open in the
 * process, of the default bus's port or of a bus of the host's own
 * (lptbus_bus_open_port and its kin). The text stays valid until the
 * thread's next call of this function. */
LPTBUS_API const char *lptbus_port_error(void);

/* The port open now, for messages: the ppdev device and where the library
 * sees it ("/dev/parport0 at 0x378"), or the ports direct I/O was granted
 * ("direct I/O at 0x378, 0x278 and 0x3BC"); an empty string when no port is
 * open. The text stays valid until the next call. */
LPTBUS_API const char *lptbus_port_name(void);

/* ---- I2C transfers (extension) -------------------------------------------
 * Any device at any 7-bit address, in the manner of the Linux I2C_RDWR ioctl:
 * a list of messages, each a read or a write to one address, joined by
 * repeated STARTs and ended by one STOP. They run on the adapter init_iic
 * found, at the port delay set_port_delay gave.
 *
 * A write sends the address with R/W 0, then `len` bytes, and every one must
 * be acknowledged. A read sends the address with R/W 1, then receives `len`
 * bytes, acknowledging each but the last. A message of length 0 sends only
 * the address (a quick write or quick read, as i2cdetect probes with); a
 * device that answers a quick read by sending a 0 first holds SDA low, so its
 * byte is then clocked out and refused, and the bus is free again.
 *
 * Before its START the transfer releases both lines and reads them: the bus
 * must be free. A slave that still holds SDA low (one reset in the middle of
 * a read, or addressed for a read by stray bytes) gets clock pulses and a
 * STOP, as lptbus_i2c_recover gives them; while it holds SDA no START could
 * be made, and no device would hear the transfer.
 *
 * The transfer stops at the first failure and leaves the bus released with a
 * STOP, where SCL allows one. It returns LPTBUS_OK or a negative code:
 * LPTBUS_ERROR_NACK_ADDRESS, LPTBUS_ERROR_NACK_DATA, LPTBUS_ERROR_TIMEOUT,
 * LPTBUS_ERROR_SDA_HELD (nine pulses did not free SDA, or a slave held it
 * before a repeated START), LPTBUS_ERROR_NOT_OPEN, or LPTBUS_ERROR_ARGUMENT
 * for a message list the library cannot send (an address above 0x7F, a flag
 * other than LPTBUS_I2C_READ, a null buffer with a non-zero length, a
 * negative count); nothing reaches the port then, and `where` names the
 * first such message. */
#define LPTBUS_I2C_READ 0x0001 /* flags: the message reads from the device */
#define LPTBUS_I2C_ADDRESS_MAX 0x7F   /* the highest 7-bit address */
#define LPTBUS_I2C_LENGTH_MAX  0xFFFF /* the longest message: lptbus_i2c_msg::len is 16 bits */

typedef struct lptbus_i2c_msg {
    unsigned short addr;  /* 7-bit address, 0x00..0x7F */
    unsigned short flags; /* 0 to write, LPTBUS_I2C_READ to read */
    unsigned short len;   /* bytes to send or to receive */
    unsigned char *buf;   /* the bytes to send, or room for len received ones */
} lptbus_i2c_msg;

/* Where a transfer stopped, for a host that wants more than the code. */
typedef struct lptbus_i2c_result {
    int status;  /* the code the transfer returned */
    int message; /* index of the message that failed; count when all went out */
    int byte;    /* index in that message of the byte that failed (not acknowledged, or
                    timed out); -1 = its START or address */
} lptbus_i2c_result;

/* Sends `count` messages as one transaction; a count of 0 sends nothing.
 * `where` may be NULL. */
LPTBUS_API int lptbus_i2c_transfer(const lptbus_i2c_msg *msgs, int count,
                                   lptbus_i2c_result *where);

/* The common shapes, as one transaction each: write `length` bytes; read
 * `length` bytes; write `out_length` bytes (a register address, say) and
 * then, after a repeated START, read `in_length` bytes. Lengths run from 0
 * to 65535. */
LPTBUS_API int lptbus_i2c_write(int address, const unsigned char *data, int length);
LPTBUS_API int lptbus_i2c_read(int address, unsigned char *data, int length);
LPTBUS_API int lptbus_i2c_write_read(int address, const unsigned char *out, int out_length,
                                     unsigned char *in, int in_length);

/* The same transaction, for a device that ignores its address while it is
 * busy, as an EEPROM does through its write cycle (up to 5 ms for a 24C02):
 * while the first message's address goes unanswered, the transfer is tried
 * again after a 1 ms sleep, until timeout_ms have passed on the clock (see
 * lptbus_set_clock), as Linux's at24 driver retries for its write timeout.
 * However the clock behaves, there are at most timeout_ms + 1 tries; 0 or
 * less tries once. Any other result, success or failure, ends it at once.
 * LPTBUS_I2C_POLL_MS, at24's default, covers the write cycle of every
 * common EEPROM. */
#define LPTBUS_I2C_POLL_MS 25
LPTBUS_API int lptbus_i2c_transfer_polled(const lptbus_i2c_msg *msgs, int count,
                                          lptbus_i2c_result *where, int timeout_ms);

/* ---- Bus recovery (extension) --------------------------------------------
 * A slave reset or interrupted while it sends a byte holds SDA low until it
 * has clocked out the rest, and init_iic's probe refuses its port meanwhile.
 * Recovery clocks SCL with SDA released, at most nine pulses, until SDA
 * reads high, then ends the transaction the slave thought was going on with
 * a STOP. Every wait on SCL has the clock-stretch bound. */
#define LPTBUS_BUS_FREE     0 /* both lines read high at the outset: nothing was sent */
#define LPTBUS_BUS_FREED    1 /* SDA rose after a pulse, and a STOP followed */
#define LPTBUS_BUS_SDA_HELD 2 /* SDA still low after nine pulses, or low again after the STOP */
#define LPTBUS_BUS_SCL_HELD 3 /* SCL low past the clock-stretch bound: pulses cannot help */

#define LPTBUS_RECOVERY_CLOCKS 9 /* a byte's eight bits and its acknowledge */

typedef struct lptbus_i2c_recovery {
    int port;     /* the port worked on; 0 when no adapter answered */
    int state;    /* LPTBUS_BUS_FREE, _FREED, _SDA_HELD or _SCL_HELD */
    int clocks;   /* clock pulses begun, 0..9. With SCL held and `released` 0,
                     the last is the one whose clock did not rise again (0:
                     SCL was held from the outset) */
    int released; /* the pulse after which SDA read high, 1..9; 0 when it never
                     did. SDA read low after every pulse before it */
} lptbus_i2c_recovery;

/* Recovers the bus on the open port, or, while none is open, on the first
 * of the selector's ports (as init_iic's) whose adapter answers the
 * loop-back. Opens no port: call init_iic once the bus is free. Returns
 * LPTBUS_OK for a free or freed bus, LPTBUS_ERROR_SDA_HELD,
 * LPTBUS_ERROR_TIMEOUT for a held SCL, or LPTBUS_ERROR_NO_DEVICE when no
 * adapter answered (no port touched but the probed ones; on the open port, a
 * clock that never rose and a loop-back that does not follow: the adapter
 * is gone). `result` may be NULL. */
LPTBUS_API int lptbus_i2c_recover(int selector, lptbus_i2c_recovery *result);

/* ---- Display driver for any PCF8574 backpack (extension) -----------------
 * An HD44780-compatible display in 4-bit mode on any PCF8574 (7-bit address
 * 0x20..0x27) or PCF8574A (0x38..0x3F), with any pin map. Independent of the
 * classic lcd_ functions and their state: the host declares an lptbus_lcd,
 * fills it with lptbus_lcd_setup and hands it to every call; the library
 * allocates nothing.
 *
 * Text streams: a call's instructions and characters go out in one I2C write
 * transaction, every half byte as two expander bytes (E high, then E low,
 * where the display latches it). RS and R/W are settled in an expander write
 * before the one that raises E. There is no busy poll: the driver knows the
 * display's execution times (37 us an instruction, 1.52 ms clear and home,
 * 37 + 4 us a character written or read, with the address counter's update)
 * and, before a byte's first half, holds the bus until the clock (see
 * lptbus_set_clock) says the last one is done; on a port slow enough the bus
 * has spent that long already and nothing is waited. Where the clock is not
 * real (a bench without its clock installed), nothing keeps the display's
 * timing but the port's own pace.
 *
 * Results: LPTBUS_OK, or LPTBUS_ERROR_NACK_ADDRESS (no expander at the
 * address), LPTBUS_ERROR_NACK_DATA, LPTBUS_ERROR_TIMEOUT (a stuck clock, or a
 * display whose busy flag stayed set), LPTBUS_ERROR_SDA_HELD (a device held
 * SDA low through the pulses that free the bus before each call's START, as
 * for lptbus_i2c_transfer), LPTBUS_ERROR_NOT_OPEN,
 * LPTBUS_ERROR_ARGUMENT (nothing reaches the port then). A transfer stops at
 * its first failure with a STOP. */

/* Which expander pin (0..7) drives each display line. */
typedef struct lptbus_lcd_pins {
    unsigned char rs;        /* register select */
    unsigned char rw;        /* read/write */
    unsigned char e;         /* enable */
    unsigned char backlight; /* backlight switch, high = on */
    unsigned char data[4];   /* DB4..DB7 */
} lptbus_lcd_pins;

#define LPTBUS_LCD_CLASSIC  0 /* P0 E, P1 R/W, P2 RS, P3 backlight, P4..P7 DB4..DB7 (the classic lcd_ board) */
#define LPTBUS_LCD_BACKPACK 1 /* P0 RS, P1 R/W, P2 E, P3 backlight, P4..P7 DB4..DB7 (the common backpack) */

/* Fills *pins with a preset, LPTBUS_LCD_CLASSIC or LPTBUS_LCD_BACKPACK.
 * LPTBUS_ERROR_ARGUMENT for another value or a NULL pins. */
LPTBUS_API int lptbus_lcd_wiring(int which, lptbus_lcd_pins *pins);

/* One display. Every member is private to the library: declare it, set it up
 * with lptbus_lcd_setup, pass it to every call. Its size and layout are fixed
 * for major version 1. */
typedef struct lptbus_lcd {
    int address;                 /* expander, 7-bit */
    lptbus_lcd_pins pins;
    int columns;
    int rows;
    int backlight;               /* 1 = on */
    int display_control;         /* the last display on/off control sent */
    int entry_mode;              /* the last entry mode set sent */
    int latched;                 /* the expander's pins as last written; -1 = not known */
    int rom;                     /* LPTBUS_LCD_ROM_A00 or _A02; in what was padding before ready_ns */
    unsigned long long ready_ns; /* the display is idle from this time of the clock on */
} lptbus_lcd;

/* Fills *lcd for the display at a 7-bit expander address (0x20..0x27,
 * 0x38..0x3F), with a pin map (eight distinct pins 0..7) and a geometry:
 * 8, 16, 20, 24 or 40 columns on 1 or 2 rows, or 16 or 20 on 4 rows. Rows
 * start at DDRAM 0x00 and 0x40; 4-row displays continue them at 0x00 +
 * columns and 0x40 + columns. Touches no port. */
LPTBUS_API int lptbus_lcd_setup(lptbus_lcd *lcd, int address, const lptbus_lcd_pins *pins, int columns, int rows);
/* The 4-bit resynchronising sequence: the half 0x3 three times with the
 * datasheet's waits (a 15 ms and a 5 ms sleep), then 0x2; then 1 or 2 lines
 * and 5x8 dots, cleared, display on, cursor and blink off, left to right,
 * backlight on. Works whether the display was in 8-bit or 4-bit mode. */
LPTBUS_API int lptbus_lcd_init(lptbus_lcd *lcd);
LPTBUS_API int lptbus_lcd_clear(lptbus_lcd *lcd); /* blanks, cursor to row 0 column 0 */
LPTBUS_API int lptbus_lcd_home(lptbus_lcd *lcd);  /* cursor to 0, 0; undoes scrolling */
/* Moves the cursor; row and column within the geometry. */
LPTBUS_API int lptbus_lcd_set_cursor(lptbus_lcd *lcd, int row, int column);
/* Writes UTF-8 text at the cursor, each character as its code on the
 * display's character ROM (see lptbus_lcd_set_rom and Text below). No line
 * wrap: past a row's end the text goes to memory that is not shown. NULL
 * writes nothing. */
LPTBUS_API int lptbus_lcd_print(lptbus_lcd *lcd, const char *text);
/* Raw character codes: length bytes, each sent as it is, code 0 included. */
LPTBUS_API int lptbus_lcd_write(lptbus_lcd *lcd, const char *bytes, int length);
/* Moves the cursor and writes UTF-8 text, in one transaction. */
LPTBUS_API int lptbus_lcd_print_at(lptbus_lcd *lcd, int row, int column, const char *text);
LPTBUS_API int lptbus_lcd_cursor(lptbus_lcd *lcd, int on);   /* underline cursor */
LPTBUS_API int lptbus_lcd_blink(lptbus_lcd *lcd, int on);    /* blinking block cursor */
LPTBUS_API int lptbus_lcd_display(lptbus_lcd *lcd, int on);  /* text shown or hidden, memory kept */
/* Shifts the whole display one position, right when right is non-zero. */
LPTBUS_API int lptbus_lcd_scroll(lptbus_lcd *lcd, int right);
/* Text runs left to right (non-zero) or right to left from the cursor. */
LPTBUS_API int lptbus_lcd_entry(lptbus_lcd *lcd, int left_to_right);
/* With on non-zero, each character written shifts the whole display one
 * position against the text's direction, so the cursor stays put on the
 * glass and the text scrolls past it. Keeps the direction. */
LPTBUS_API int lptbus_lcd_autoscroll(lptbus_lcd *lcd, int on);
/* Backlight pin alone, with E low: the display takes nothing from it. */
LPTBUS_API int lptbus_lcd_backlight(lptbus_lcd *lcd, int on);
/* Custom character index 0..7 (the codes 0..7, and 8..15 again): eight rows
 * of five dots, top first, bit 4 the leftmost dot. The cursor stays where it
 * was. */
LPTBUS_API int lptbus_lcd_define_char(lptbus_lcd *lcd, int index, const unsigned char rows[8]);
/* Reads count characters from row, column on into buffer, which needs room
 * for count + 1 bytes and is terminated; column + count stays within the row.
 * Leaves the cursor after the last character read. */
LPTBUS_API int lptbus_lcd_read(lptbus_lcd *lcd, int row, int column, char *buffer, int count);
/* The display's address counter (0..127), read with the busy flag, or a
 * negative code. */
LPTBUS_API int lptbus_lcd_address(lptbus_lcd *lcd);

/* ---- Text and the character ROM (extension) -----------------------------
 * An HD44780 draws each code from a character generator ROM fixed when the
 * chip was made. Two are common:
 *   A00  Japanese (the usual one): ASCII but for the yen sign at 0x5C and the
 *        arrows at 0x7E and 0x7F, half-width katakana at 0xA1..0xDF, whose
 *        last mark (0xDF) serves as the degree sign, Greek letters and math
 *        signs at 0xE0..0xFF.
 *   A02  European: arrows and signs at 0x10..0x1F, ASCII, Cyrillic and Greek
 *        at 0x80..0x9F, then the Latin-1 signs and letters.
 * UTF-8 text is written as those codes and read back from them. Custom
 * character n (0..7) is the private-use character U+E000 + n, both ways; in
 * text, U+0000..U+0007 reach codes 0..7 too. A character the ROM lacks is
 * written as '?' (0x3F on both ROMs), and so is every byte sequence that is
 * not UTF-8 (one '?' per broken sequence); the calls that say "replaced"
 * count them. A code with nothing to give back reads as U+FFFD. */
#define LPTBUS_LCD_ROM_A00 0
#define LPTBUS_LCD_ROM_A02 1

/* The ROM that the display's text is mapped to; lptbus_lcd_setup chooses
 * A00. LPTBUS_ERROR_ARGUMENT for another value. Touches no port. */
LPTBUS_API int lptbus_lcd_set_rom(lptbus_lcd *lcd, int rom);

/* Writes length bytes of UTF-8 text (length -1: up to a 0 byte) at row,
 * column, or at the cursor when row is -1, in one transaction. *replaced,
 * unless replaced is NULL, receives the number of characters written as '?'
 * (also when the transfer fails; 0 when the arguments are refused). */
LPTBUS_API int lptbus_lcd_print_utf8(lptbus_lcd *lcd, int row, int column, const char *text, int length,
                                     int *replaced);

/* The longest text that count characters read back as, with its terminator. */
#define LPTBUS_LCD_UTF8_SIZE(count) (4 * (count) + 1)

/* Reads count characters from row, column on (within the row) as UTF-8 into
 * text, which has size bytes: at least LPTBUS_LCD_UTF8_SIZE(count), or the
 * call is refused before it reaches the port. Terminated. Leaves the cursor
 * after the last character read. */
LPTBUS_API int lptbus_lcd_read_utf8(lptbus_lcd *lcd, int row, int column, int count, char *text, int size);

/* The mapping alone, with no display. lptbus_lcd_encode: length bytes of
 * UTF-8 (length -1: up to a 0 byte) into codes, which needs room for one code
 * per character (never more than length); returns the number of codes, or
 * LPTBUS_ERROR_ARGUMENT. lptbus_lcd_decode: count codes into UTF-8 text of
 * size bytes (LPTBUS_LCD_UTF8_SIZE(count) always suffices), terminated;
 * returns the number of bytes before the terminator, or LPTBUS_ERROR_ARGUMENT
 * (also when the text does not fit). */
LPTBUS_API int lptbus_lcd_encode(int rom, const char *text, int length, unsigned char *codes, int size,
                                 int *replaced);
LPTBUS_API int lptbus_lcd_decode(int rom, const unsigned char *codes, int count, char *text, int size);

/* ---- Buses of the host's own (extension) ---------------------------------
 * Every function above works on the default bus: the port of the classic
 * interface with everything the library remembers of it (the port delay,
 * clock stretching, the classic display's state with lcd_BACKLIGHT,
 * lcd_ADRESS and lcd_STRING, the platform services and clock, the way its
 * port was opened). A host that
 * drives more than one port, or a bench beside the real port, opens buses
 * of its own: each holds all of that for itself, and two buses share
 * nothing.
 *
 * A bus is named by a handle, a number the library never gives out twice in
 * a process. A call on a handle that names no open bus (one closed, by
 * another thread meanwhile too, or one never given out) touches no port and
 * returns LPTBUS_ERROR_NOT_OPEN. LPTBUS_DEFAULT_BUS names the default bus in
 * every call below but the opens and lptbus_bus_close: lptbus_i2c_transfer(m,
 * n, w) is lptbus_bus_transfer(LPTBUS_DEFAULT_BUS, m, n, w).
 *
 * Threads: each bus has a lock of its own, held by every call from its first
 * port access to its last. A transfer (START to STOP), each try of a polled
 * transfer, a scan, a recovery and each display operation, streamed or
 * classic, is whole on the wire, whatever other threads do on the same bus.
 * Calls on two buses never wait for each other. The functions without a bus
 * argument, the classic ones included, take the default bus's lock the same
 * way, each call for itself, and make the same port accesses as ever: a
 * classic call is whole (an expander transaction of iic_tx_pcf8574, an
 * lcd_wchar), but a transaction a host builds of several calls (iic_start,
 * iic_send_byte ... iic_stop) is whole only while it keeps other threads off
 * the default bus. A bus's port services and clock are called with its lock
 * held, from the thread that made the call: they must not call the library
 * on the same bus, which would wait for itself.
 *
 * A bus a host opens is allocated; lptbus_bus_close frees it. */
typedef unsigned long long lptbus_bus;
#define LPTBUS_DEFAULT_BUS 0ULL

/* Opening a bus: the port as the lptbus_open_ call of the same name opens it
 * (a process started on a bench opens the bench), then the adapter as
 * init_iic finds it: base 0x378, 0x278 or 0x3BC names the port, and its
 * control byte is saved for the close; base 0 searches 0x278, 0x3BC, 0x378.
 * LPTBUS_OK with the bus in *bus. Otherwise *bus is 0, nothing is left open,
 * lptbus_bus_open_error() says why, and the code is the lptbus_open_ call's,
 * or LPTBUS_ERROR_NO_DEVICE when no adapter answered (also when a slave
 * holds SDA low: lptbus_i2c_recover frees it, on the default bus). A new
 * bus has port delay 0, clock stretching honoured and the classic display's
 * flag, address and text at 0. */
LPTBUS_API int lptbus_bus_open_port(int base, lptbus_bus *bus);
LPTBUS_API int lptbus_bus_open_ppdev(int base, const char *device, lptbus_bus *bus);
LPTBUS_API int lptbus_bus_open_direct(int base, lptbus_bus *bus);
LPTBUS_API int lptbus_bus_open_driver_dll(int base, const char *name, lptbus_bus *bus);
/* A bus on port services of the host's, such as a bench's (lptbus_bench.h's
 * lptbus_bench_services), and its clock: *platform as lptbus_set_platform
 * copies it (NULL, or a NULL member: the default service), now_ns and
 * clock_context as lptbus_set_clock takes them. They must stay valid until
 * the bus is closed. Nothing of the default bus changes. */
LPTBUS_API int lptbus_bus_open_platform(const lptbus_platform *platform, unsigned long long (*now_ns)(void *context),
                                        void *clock_context, int base, lptbus_bus *bus);
/* Why the last lptbus_bus_open_ call of this thread failed; "" after one
 * that succeeded. Valid until this thread's next open. */
LPTBUS_API const char *lptbus_bus_open_error(void);
/* Writes back the control byte the open saved (as deinit_iic), gives the
 * port back (as lptbus_close_port) and forgets the bus: its handle names
 * nothing from now on. A call that holds the bus ends first; calls that
 * wait for it then find it closed. LPTBUS_OK, or LPTBUS_ERROR_NOT_OPEN for a
 * handle that names no bus of the host's (the default bus is never closed). */
LPTBUS_API int lptbus_bus_close(lptbus_bus bus);

/* The bus's port delay (as set_port_delay) and clock stretching (as
 * lptbus_set_clock_stretching). LPTBUS_OK or LPTBUS_ERROR_NOT_OPEN. */
LPTBUS_API int lptbus_bus_set_delay(lptbus_bus bus, int count);
LPTBUS_API int lptbus_bus_set_clock_stretching(lptbus_bus bus, int honoured);
/* 1 while clock stretching is honoured, 0 while not; LPTBUS_ERROR_NOT_OPEN. */
LPTBUS_API int lptbus_bus_clock_stretching(lptbus_bus bus);
/* The address of the port the adapter answered at; LPTBUS_ERROR_NOT_OPEN
 * (on the default bus also while init_iic has found none). */
LPTBUS_API int lptbus_bus_port(lptbus_bus bus);
/* The port as lptbus_port_name tells it, into text (size bytes, cut to fit,
 * terminated). LPTBUS_OK, LPTBUS_ERROR_NOT_OPEN, or LPTBUS_ERROR_ARGUMENT
 * for no room at all. */
LPTBUS_API int lptbus_bus_port_name(lptbus_bus bus, char *text, int size);

/* Transfers, as the lptbus_i2c_ calls of the same names. */
LPTBUS_API int lptbus_bus_transfer(lptbus_bus bus, const lptbus_i2c_msg *msgs, int count, lptbus_i2c_result *where);
LPTBUS_API int lptbus_bus_transfer_polled(lptbus_bus bus, const lptbus_i2c_msg *msgs, int count,
                                          lptbus_i2c_result *where, int timeout_ms);
LPTBUS_API int lptbus_bus_write(lptbus_bus bus, int address, const unsigned char *data, int length);
LPTBUS_API int lptbus_bus_read(lptbus_bus bus, int address, unsigned char *data, int length);
LPTBUS_API int lptbus_bus_write_read(lptbus_bus bus, int address, const unsigned char *out, int out_length,
                                     unsigned char *in, int in_length);
/* A STOP, for a host that broke a transaction off (a signal, say) and wants
 * the next one to begin with a START. LPTBUS_OK, LPTBUS_ERROR_TIMEOUT (SCL
 * held low past the clock-stretch bound) or LPTBUS_ERROR_NOT_OPEN. */
LPTBUS_API int lptbus_bus_stop(lptbus_bus bus);
/* Bus recovery (see lptbus_i2c_recover) on the bus's port; on the default
 * bus while init_iic has found no adapter, on the first of the standard
 * ports whose adapter answers the loop-back. */
LPTBUS_API int lptbus_bus_recover(lptbus_bus bus, lptbus_i2c_recovery *result);

/* Which 7-bit addresses from first to last a device answers at, probed as
 * i2cdetect probes by default: a quick write (the address alone), but at
 * 0x30..0x37 and 0x50..0x5F, where a quick write can change a write-protect
 * latch or an EEPROM, a one-byte read. Each probe is a transaction of its
 * own; the scan holds the bus throughout. found receives the addresses that
 * answered, in order, as far as capacity goes (NULL with capacity 0 only
 * counts). Returns how many answered, those past capacity included, or a
 * negative code: LPTBUS_ERROR_ARGUMENT (an address outside 0..0x7F, first
 * after last, no room), LPTBUS_ERROR_NOT_OPEN, or the code of a probe that
 * failed otherwise than by going unanswered (LPTBUS_ERROR_TIMEOUT,
 * LPTBUS_ERROR_SDA_HELD), where the scan stops. The I2C standard reserves
 * the addresses outside LPTBUS_SCAN_FIRST..LPTBUS_SCAN_LAST. */
#define LPTBUS_SCAN_FIRST 0x08
#define LPTBUS_SCAN_LAST  0x77
LPTBUS_API int lptbus_bus_scan(lptbus_bus bus, int first, int last, unsigned char *found, int capacity);

/* A PCF8574-type expander by its 7-bit address (0x20..0x27 for a PCF8574,
 * 0x38..0x3F for a PCF8574A): one transaction of one byte, the pins written
 * (0..255, else LPTBUS_ERROR_ARGUMENT) or read into *pins (0 unless
 * LPTBUS_OK). Results as lptbus_bus_write and lptbus_bus_read. */
LPTBUS_API int lptbus_bus_expander_write(lptbus_bus bus, int address, int pins);
LPTBUS_API int lptbus_bus_expander_read(lptbus_bus bus, int address, int *pins);

/* The display driver on a bus: each call as its lptbus_lcd_ namesake, on
 * the display *lcd on that bus's expander. */
LPTBUS_API int lptbus_bus_lcd_init(lptbus_bus bus, lptbus_lcd *lcd);
LPTBUS_API int lptbus_bus_lcd_clear(lptbus_bus bus, lptbus_lcd *lcd);
LPTBUS_API int lptbus_bus_lcd_home(lptbus_bus bus, lptbus_lcd *lcd);
LPTBUS_API int lptbus_bus_lcd_set_cursor(lptbus_bus bus, lptbus_lcd *lcd, int row, int column);
LPTBUS_API int lptbus_bus_lcd_print(lptbus_bus bus, lptbus_lcd *lcd, const char *text);
LPTBUS_API int lptbus_bus_lcd_write(lptbus_bus bus, lptbus_lcd *lcd, const char *bytes, int length);
LPTBUS_API int lptbus_bus_lcd_print_at(lptbus_bus bus, lptbus_lcd *lcd, int row, int column, const char *text);
LPTBUS_API int lptbus_bus_lcd_print_utf8(lptbus_bus bus, lptbus_lcd *lcd, int row, int column, const char *text,
                                         int length, int *replaced);
LPTBUS_API int lptbus_bus_lcd_cursor(lptbus_bus bus, lptbus_lcd *lcd, int on);
LPTBUS_API int lptbus_bus_lcd_blink(lptbus_bus bus, lptbus_lcd *lcd, int on);
LPTBUS_API int lptbus_bus_lcd_display(lptbus_bus bus, lptbus_lcd *lcd, int on);
LPTBUS_API int lptbus_bus_lcd_scroll(lptbus_bus bus, lptbus_lcd *lcd, int right);
LPTBUS_API int lptbus_bus_lcd_entry(lptbus_bus bus, lptbus_lcd *lcd, int left_to_right);
LPTBUS_API int lptbus_bus_lcd_autoscroll(lptbus_bus bus, lptbus_lcd *lcd, int on);
LPTBUS_API int lptbus_bus_lcd_backlight(lptbus_bus bus, lptbus_lcd *lcd, int on);
LPTBUS_API int lptbus_bus_lcd_define_char(lptbus_bus bus, lptbus_lcd *lcd, int index, const unsigned char rows[8]);
LPTBUS_API int lptbus_bus_lcd_read(lptbus_bus bus, lptbus_lcd *lcd, int row, int column, char *buffer, int count);
LPTBUS_API int lptbus_bus_lcd_read_utf8(lptbus_bus bus, lptbus_lcd *lcd, int row, int column, int count, char *text,
                                        int size);
LPTBUS_API int lptbus_bus_lcd_address(lptbus_bus bus, lptbus_lcd *lcd);

/* The classic display functions on a bus: each as its lcd_ namesake, on the
 * classic board at sub-address 0 of that bus, with the bus's own backlight
 * flag, address and text where the namesake has lcd_BACKLIGHT, lcd_ADRESS
 * and lcd_STRING. Results as the namesake's, lptbus_bus_classic_init's
 * LPTBUS_OK; LPTBUS_ERROR_NOT_OPEN for a handle that names no open bus. */
LPTBUS_API int lptbus_bus_classic_init(lptbus_bus bus);
LPTBUS_API int lptbus_bus_classic_instr(lptbus_bus bus, int instruction);
LPTBUS_API int lptbus_bus_classic_wchar(lptbus_bus bus, int character);
LPTBUS_API int lptbus_bus_classic_rchar(lptbus_bus bus, int *character, int address);
LPTBUS_API int lptbus_bus_classic_write_str(lptbus_bus bus, const char *text);
LPTBUS_API int lptbus_bus_classic_read_str(lptbus_bus bus, int count, int address, char *destination);
LPTBUS_API int lptbus_bus_classic_backlight(lptbus_bus bus, int on);
LPTBUS_API int lptbus_bus_classic_get_adress(lptbus_bus bus);

#ifdef __cplusplus
}
#endif

#endif /* LPTBUS_H */
