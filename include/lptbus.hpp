// lptbus.hpp — a header-only C++20 interface over lptbus's extension
// functions (lptbus.h): a port that closes itself, an I2C bus with typed
// results, and the streamed display driver.
//
// Errors come back as values, not exceptions: a device that does not answer
// is an everyday event on a bus (a scan meets dozens), not an exceptional
// one. Every operation returns a Status, or a Result<T> that holds a value
// or a Status; both are [[nodiscard]] and test true on success:
//
//   auto port = lptbus::Port::open();
//   if (!port) return fail(port.status().message());
//   lptbus::Bus bus(*port);
//   std::array<std::uint8_t, 2> temperature;
//   if (auto s = bus.write_read(0x48, {{0x00}}, temperature); !s) ...
//
// Threads. A Port is a bus of its own (lptbus_bus_*): the Bus and Display
// objects made on it carry its handle, and objects on two Ports share
// nothing, so two threads may drive two ports at once without waiting for
// each other. Each bus has a lock that every call holds for all its port
// accesses: threads that share one Port take turns call by call, and every
// call (a transfer, a scan, a display operation) is whole on the wire. A
// Bus or Display whose Port has gone answers Error::not_open. Port::attach()
// and a Display set up without a Port work on the default bus, that of the
// classic functions (see lptbus.h, "Buses of the host's own").
#ifndef LPTBUS_HPP
#define LPTBUS_HPP

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lptbus.h"

namespace lptbus {

// The library's result codes.
enum class Error : int {
    none = LPTBUS_OK,
    no_device = LPTBUS_ERROR_NO_DEVICE,
    busy = LPTBUS_ERROR_BUSY,
    permission = LPTBUS_ERROR_PERMISSION,
    no_port_io = LPTBUS_ERROR_NO_PORT_IO,
    not_x86 = LPTBUS_ERROR_NOT_X86,
    argument = LPTBUS_ERROR_ARGUMENT,
    system = LPTBUS_ERROR_SYSTEM,
    unsupported = LPTBUS_ERROR_UNSUPPORTED,
    nack_address = LPTBUS_ERROR_NACK_ADDRESS,
    nack_data = LPTBUS_ERROR_NACK_DATA,
    timeout = LPTBUS_ERROR_TIMEOUT,
    not_open = LPTBUS_ERROR_NOT_OPEN,
    sda_held = LPTBUS_ERROR_SDA_HELD,
};

// Success, or which failure.
class [[nodiscard]] Status {
public:
    Status() = default;
    explicit Status(int code) : error_(static_cast<Error>(code)) {}
    Status(Error error) : error_(error) {}

    bool ok() const { return error_ == Error::none; }
    explicit operator bool() const { return ok(); }
    Error error() const { return error_; }
    int code() const { return static_cast<int>(error_); }

    // One line for a person.
    const char *message() const
    {
        switch (error_) {
        case Error::none: return "success";
        case Error::no_device: return "no such port or device, or no adapter on the port";
        case Error::busy: return "the port is claimed by another program or by the printer driver";
        case Error::permission: return "no permission for the port";
        case Error::no_port_io: return "no port I/O on this system";
        case Error::not_x86: return "direct I/O needs an x86 processor";
        case Error::argument: return "an argument out of range";
        case Error::system: return "the operating system refused";
        case Error::unsupported: return "no way to open a port on this system";
        case Error::nack_address: return "no device acknowledged the address";
        case Error::nack_data: return "the device did not acknowledge a byte";
        case Error::timeout: return "a device held the clock low too long, or the display stayed busy";
        case Error::not_open: return "no port open";
        case Error::sda_held: return "a device holds SDA low, and clock pulses did not free it";
        }
        return "unknown error";
    }

    friend bool operator==(const Status &, const Status &) = default;

private:
    Error error_ = Error::none;
};

// A value, or the Status that kept it from being made.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status status) : status_(status) {}

    bool ok() const { return status_.ok(); }
    explicit operator bool() const { return ok(); }
    Status status() const { return status_; }

    // Only when ok().
    T &value() { return *value_; }
    const T &value() const { return *value_; }
    T &operator*() { return *value_; }
    const T &operator*() const { return *value_; }
    T *operator->() { return &*value_; }
    const T *operator->() const { return &*value_; }

private:
    std::optional<T> value_;
    Status status_;
};

// What bus recovery found (lptbus_i2c_recover).
enum class BusState : int {
    free = LPTBUS_BUS_FREE,          // both lines high: nothing was sent
    freed = LPTBUS_BUS_FREED,        // SDA rose after `clocks` pulses, and a STOP followed
    sda_held = LPTBUS_BUS_SDA_HELD,  // SDA still low after nine pulses
    scl_held = LPTBUS_BUS_SCL_HELD,  // SCL low past the clock-stretch bound
};

struct Recovery {
    Status status;                    // ok for a free or freed bus
    int port = 0;                     // the port worked on; 0 when no adapter answered
    BusState state = BusState::free;
    int clocks = 0;                   // clock pulses begun, 0..9
    int released = 0;                 // the pulse after which SDA read high; 0 when none
};

// The parallel port with the adapter on it, as a bus of its own: a Port owns
// its bus's handle, is move-only, and closes the bus (writing back the
// control byte the open found, giving the port back) when it goes out of
// scope.
class Port {
public:
    // Opens a real port (lptbus_bus_open_port: ppdev, else direct I/O) at
    // 0x378, 0x278 or 0x3BC, or the first there is with base 0, and finds
    // the adapter on it. When the open fails, open_error() says why.
    static Result<Port> open(int base = 0)
    {
        return opened([&](lptbus_bus *bus) { return lptbus_bus_open_port(base, bus); });
    }

    // The port through ppdev, naming the device or not (lptbus_bus_open_ppdev).
    static Result<Port> open_ppdev(const char *device = nullptr, int base = 0)
    {
        return opened([&](lptbus_bus *bus) { return lptbus_bus_open_ppdev(base, device, bus); });
    }

    // The port through direct I/O (lptbus_bus_open_direct).
    static Result<Port> open_direct(int base = 0)
    {
        return opened([&](lptbus_bus *bus) { return lptbus_bus_open_direct(base, bus); });
    }

    // Opens a real port through the port-driver DLL `name` of the host's
    // choosing (lptbus_bus_open_driver_dll; Windows), then finds the adapter
    // as open does.
    static Result<Port> open_driver_dll(const char *name, int base = 0)
    {
        return opened([&](lptbus_bus *bus) { return lptbus_bus_open_driver_dll(base, name, bus); });
    }

    // A bus on port services of the host's own, or of a bench (see
    // VirtualBench::open_port in lptbus_bench.hpp), with its clock: they must
    // stay valid until the Port is gone. Nothing of the default bus changes.
    static Result<Port> open_platform(const lptbus_platform &services, unsigned long long (*now_ns)(void *context),
                                      void *clock_context, int base = 0)
    {
        return opened([&](lptbus_bus *bus) {
            return lptbus_bus_open_platform(&services, now_ns, clock_context, base, bus);
        });
    }

    // Why the last open of this thread failed (lptbus_bus_open_error).
    static const char *open_error() { return lptbus_bus_open_error(); }

    // Finds the adapter through the port services already installed on the
    // default bus (your own, or a bench's) without opening a port of the
    // system's: the Port is the default bus, that of the classic functions,
    // and gives back its control byte (deinit_iic) when it goes.
    static Result<Port> attach(int base = 0)
    {
        const int address = init_iic(selector(base));
        if (address == 0) return Status(Error::no_device);
        return Port(LPTBUS_DEFAULT_BUS, address);
    }

    Port() = default;
    Port(Port &&other) noexcept { *this = std::move(other); }
    Port &operator=(Port &&other) noexcept
    {
        if (this != &other) {
            release();
            bus_ = std::exchange(other.bus_, LPTBUS_DEFAULT_BUS);
            address_ = std::exchange(other.address_, 0);
        }
        return *this;
    }
    Port(const Port &) = delete;
    Port &operator=(const Port &) = delete;
    ~Port() { release(); }

    // The port's address; 0 for a Port that owns nothing.
    int address() const { return address_; }

    // The bus's handle, for the C functions (lptbus_bus_*); LPTBUS_DEFAULT_BUS
    // for an attached Port.
    lptbus_bus handle() const { return bus_; }

    // Port reads per bus delay: the bus speed (0, the fastest, at open).
    void set_delay(int reads) const { (void)lptbus_bus_set_delay(bus_, reads); }

    // Whether the master waits for a slave that holds SCL low (true at
    // open). False saves a port access per clock, and is safe only when no
    // device on the bus ever stretches the clock (see
    // lptbus_set_clock_stretching).
    void set_clock_stretching(bool honoured) const { (void)lptbus_bus_set_clock_stretching(bus_, honoured ? 1 : 0); }
    bool clock_stretching() const { return lptbus_bus_clock_stretching(bus_) == 1; }

    // Frees a bus that a slave stuck in the middle of a byte holds (SDA low,
    // which makes attach() find no adapter): clock pulses, then a STOP. On
    // the default bus's port, or else on the adapter at base (0 searches).
    // Opens nothing: attach once the bus is free. (Bus::recover frees the
    // bus of an open Port.)
    static Recovery recover(int base = 0)
    {
        lptbus_i2c_recovery found{};
        const Status status(lptbus_i2c_recover(selector(base), &found));
        return {status, found.port, static_cast<BusState>(found.state), found.clocks, found.released};
    }

private:
    Port(lptbus_bus bus, int address) : bus_(bus), address_(address) {}

    // A bus of its own, as `open` (an lptbus_bus_open_ call) makes it: the
    // Port, or why not.
    template <class Open>
    static Result<Port> opened(Open open)
    {
        lptbus_bus bus = LPTBUS_DEFAULT_BUS;
        if (const int result = open(&bus); result != LPTBUS_OK) return Status(result);
        return Port(bus, lptbus_bus_port(bus));
    }

    static int selector(int base)
    {
        switch (base) {
        case 0x378: return 1;
        case 0x278: return 2;
        case 0x3BC: return 3;
        default: return 0;  // search
        }
    }

    void release()
    {
        if (bus_ != LPTBUS_DEFAULT_BUS) {
            (void)lptbus_bus_close(bus_);
        } else if (address_ != 0) {
            deinit_iic();
        }
        bus_ = LPTBUS_DEFAULT_BUS;
        address_ = 0;
    }

    lptbus_bus bus_ = LPTBUS_DEFAULT_BUS;
    int address_ = 0;
};

// Any device at a 7-bit address on a Port's bus (lptbus_bus_*): one
// transaction per call, failures with a STOP. It carries the Port's handle:
// copies drive the same bus, and once the Port is gone every call answers
// Error::not_open.
class Bus {
public:
    // The time an EEPROM may take for its write cycle, as Linux's at24
    // driver allows it.
    static constexpr std::chrono::milliseconds kEepromWriteTimeout{LPTBUS_I2C_POLL_MS};

    explicit Bus(const Port &port) : bus_(port.handle()) {}

    // From now on write, read and write_read are tried again, for up to
    // `timeout`, while the device does not acknowledge its address: a device
    // busy with its write cycle (an EEPROM) is polled until it answers. Zero
    // (the default) tries once.
    Bus &poll_busy_devices(std::chrono::milliseconds timeout = kEepromWriteTimeout)
    {
        poll_ms_ = static_cast<int>(timeout.count());
        return *this;
    }

    Status write(int address, std::span<const std::uint8_t> bytes) const
    {
        if (poll_ms_ == 0) {
            return Status(lptbus_bus_write(bus_, address, bytes.data(), static_cast<int>(bytes.size())));
        }
        if (!fits(address, bytes.size())) return Status(Error::argument);
        const lptbus_i2c_msg message = writing(address, bytes);
        return transfer_polled({&message, 1}, std::chrono::milliseconds(poll_ms_));
    }
    Status read(int address, std::span<std::uint8_t> into) const
    {
        if (poll_ms_ == 0) return Status(lptbus_bus_read(bus_, address, into.data(), static_cast<int>(into.size())));
        if (!fits(address, into.size())) return Status(Error::argument);
        const lptbus_i2c_msg message = reading(address, into);
        return transfer_polled({&message, 1}, std::chrono::milliseconds(poll_ms_));
    }
    // Writes (a register address, say), then after a repeated START reads.
    Status write_read(int address, std::span<const std::uint8_t> out, std::span<std::uint8_t> in) const
    {
        if (poll_ms_ == 0) {
            return Status(lptbus_bus_write_read(bus_, address, out.data(), static_cast<int>(out.size()), in.data(),
                                                static_cast<int>(in.size())));
        }
        if (!fits(address, out.size()) || !fits(address, in.size())) return Status(Error::argument);
        const std::array<lptbus_i2c_msg, 2> messages = {writing(address, out), reading(address, in)};
        return transfer_polled(messages, std::chrono::milliseconds(poll_ms_));
    }
    // A message list; `where` (optional) tells which message and byte failed.
    Status transfer(std::span<const lptbus_i2c_msg> messages, lptbus_i2c_result *where = nullptr) const
    {
        return Status(lptbus_bus_transfer(bus_, messages.data(), static_cast<int>(messages.size()), where));
    }
    // The same, tried again for up to `timeout` while the first message's
    // address goes unanswered (lptbus_bus_transfer_polled).
    Status transfer_polled(std::span<const lptbus_i2c_msg> messages,
                           std::chrono::milliseconds timeout = kEepromWriteTimeout,
                           lptbus_i2c_result *where = nullptr) const
    {
        return Status(lptbus_bus_transfer_polled(bus_, messages.data(), static_cast<int>(messages.size()), where,
                                                 static_cast<int>(timeout.count())));
    }
    // Whether a device acknowledges its address (a quick write, tried once).
    bool answers(int address) const { return lptbus_bus_write(bus_, address, nullptr, 0) == LPTBUS_OK; }

    // The 7-bit addresses from first to last at which a device answers,
    // probed as i2cdetect probes (lptbus_bus_scan), the bus held throughout.
    Result<std::vector<int>> scan(int first = LPTBUS_SCAN_FIRST, int last = LPTBUS_SCAN_LAST) const
    {
        std::array<unsigned char, LPTBUS_I2C_ADDRESS_MAX + 1> found{};
        const int count = lptbus_bus_scan(bus_, first, last, found.data(), static_cast<int>(found.size()));
        if (count < 0) return Status(count);
        return std::vector<int>(found.begin(), found.begin() + count);
    }

    // A PCF8574-type expander at a 7-bit address: its pins written, or read.
    Status write_pins(int address, std::uint8_t pins) const
    {
        return Status(lptbus_bus_expander_write(bus_, address, pins));
    }
    Result<std::uint8_t> read_pins(int address) const
    {
        int pins = 0;
        if (const int result = lptbus_bus_expander_read(bus_, address, &pins); result != LPTBUS_OK) {
            return Status(result);
        }
        return static_cast<std::uint8_t>(pins);
    }

    // Frees the bus if a slave stuck in the middle of a byte holds SDA low:
    // clock pulses, then a STOP (lptbus_bus_recover).
    Recovery recover() const
    {
        lptbus_i2c_recovery found{};
        const Status status(lptbus_bus_recover(bus_, &found));
        return {status, found.port, static_cast<BusState>(found.state), found.clocks, found.released};
    }

    lptbus_bus handle() const { return bus_; }

private:
    static bool fits(int address, std::size_t length)
    {
        return address >= 0 && address <= LPTBUS_I2C_ADDRESS_MAX && length <= LPTBUS_I2C_LENGTH_MAX;
    }
    static lptbus_i2c_msg writing(int address, std::span<const std::uint8_t> bytes)
    {
        // A write only reads from its buffer; the message type serves both ways.
        return {static_cast<unsigned short>(address), 0, static_cast<unsigned short>(bytes.size()),
                const_cast<std::uint8_t *>(bytes.data())};
    }
    static lptbus_i2c_msg reading(int address, std::span<std::uint8_t> into)
    {
        return {static_cast<unsigned short>(address), LPTBUS_I2C_READ, static_cast<unsigned short>(into.size()),
                into.data()};
    }

    lptbus_bus bus_;
    int poll_ms_ = 0;
};

enum class Wiring : int {
    classic = LPTBUS_LCD_CLASSIC,    // P0 E, P1 R/W, P2 RS, P3 backlight, P4..P7 DB4..DB7
    backpack = LPTBUS_LCD_BACKPACK,  // P0 RS, P1 R/W, P2 E, P3 backlight, P4..P7 DB4..DB7
};

// The presets by name, as a command line or a configuration file spells them.
inline constexpr std::array<std::pair<std::string_view, Wiring>, 2> wiring_names = {{
    {"classic", Wiring::classic},
    {"backpack", Wiring::backpack},
}};

// The preset called `name`, if there is one.
constexpr std::optional<Wiring> wiring_named(std::string_view name)
{
    for (const auto &[preset_name, wiring] : wiring_names) {
        if (preset_name == name) return wiring;
    }
    return std::nullopt;
}

// The preset's name; empty for a number that is no preset.
constexpr std::string_view wiring_name(Wiring wiring)
{
    for (const auto &[preset_name, preset] : wiring_names) {
        if (preset == wiring) return preset_name;
    }
    return {};
}

// The display's character ROM: A00 (Japanese, the usual one) or A02
// (European). Text is mapped to its codes and read back from them.
enum class Rom : int {
    a00 = LPTBUS_LCD_ROM_A00,
    a02 = LPTBUS_LCD_ROM_A02,
};

// An HD44780 display on a PCF8574 (lptbus_bus_lcd_*): streamed text, no busy
// polls. It carries its bus's handle: set up on a Port (or a Bus), it drives
// that port; set up without one, the default bus. Copyable: a copy is the
// same display with the same remembered state, so keep one.
//
// Text is UTF-8, each character written as its code on the display's ROM;
// print gives back how many characters the ROM lacked and showed as '?'
// (bytes that are not UTF-8 count too). Custom character n is U+E000 + n.
// write and read_codes move raw codes.
class Display {
public:
    // The display on the expander at a 7-bit address (0x20..0x27,
    // 0x38..0x3F) of the port's bus, with a geometry lptbus_lcd_setup knows.
    // Touches no port.
    static Result<Display> setup(const Port &port, int address, const lptbus_lcd_pins &pins, int columns, int rows)
    {
        return made(port.handle(), address, pins, columns, rows);
    }
    static Result<Display> setup(const Port &port, int address, Wiring wiring, int columns = 16, int rows = 2)
    {
        return made(port.handle(), address, wiring, columns, rows);
    }
    static Result<Display> setup(const Bus &bus, int address, Wiring wiring, int columns = 16, int rows = 2)
    {
        return made(bus.handle(), address, wiring, columns, rows);
    }
    // The same on the default bus (Port::attach, the classic functions).
    static Result<Display> setup(int address, const lptbus_lcd_pins &pins, int columns, int rows)
    {
        return made(LPTBUS_DEFAULT_BUS, address, pins, columns, rows);
    }
    static Result<Display> setup(int address, Wiring wiring, int columns = 16, int rows = 2)
    {
        return made(LPTBUS_DEFAULT_BUS, address, wiring, columns, rows);
    }

    Status init() { return Status(lptbus_bus_lcd_init(bus_, &lcd_)); }
    Status clear() { return Status(lptbus_bus_lcd_clear(bus_, &lcd_)); }
    Status home() { return Status(lptbus_bus_lcd_home(bus_, &lcd_)); }
    Status set_cursor(int row, int column) { return Status(lptbus_bus_lcd_set_cursor(bus_, &lcd_, row, column)); }
    // The ROM the text is mapped to; A00 until set.
    Status set_rom(Rom rom) { return Status(lptbus_lcd_set_rom(&lcd_, static_cast<int>(rom))); }
    // UTF-8 text at the cursor; the number of characters replaced.
    Result<int> print(std::string_view text) { return print_utf8(kAtCursor, 0, text); }
    // The cursor move and the text in one transaction.
    Result<int> print_at(int row, int column, std::string_view text) { return print_utf8(row, column, text); }
    // Raw character codes at the cursor, code 0 included.
    Status write(std::string_view codes)
    {
        return Status(lptbus_bus_lcd_write(bus_, &lcd_, codes.data(), static_cast<int>(codes.size())));
    }
    Status cursor(bool on) { return Status(lptbus_bus_lcd_cursor(bus_, &lcd_, on ? 1 : 0)); }
    Status blink(bool on) { return Status(lptbus_bus_lcd_blink(bus_, &lcd_, on ? 1 : 0)); }
    Status display(bool on) { return Status(lptbus_bus_lcd_display(bus_, &lcd_, on ? 1 : 0)); }
    Status scroll_left() { return Status(lptbus_bus_lcd_scroll(bus_, &lcd_, 0)); }
    Status scroll_right() { return Status(lptbus_bus_lcd_scroll(bus_, &lcd_, 1)); }
    Status entry(bool left_to_right) { return Status(lptbus_bus_lcd_entry(bus_, &lcd_, left_to_right ? 1 : 0)); }
    // Each character written shifts the display, so the text scrolls past the cursor.
    Status autoscroll(bool on) { return Status(lptbus_bus_lcd_autoscroll(bus_, &lcd_, on ? 1 : 0)); }
    Status backlight(bool on) { return Status(lptbus_bus_lcd_backlight(bus_, &lcd_, on ? 1 : 0)); }
    // Character index 0..7: eight rows of five dots, top first.
    Status define_char(int index, const std::array<std::uint8_t, 8> &rows)
    {
        return Status(lptbus_bus_lcd_define_char(bus_, &lcd_, index, rows.data()));
    }
    // count characters from row, column on, within the row, as UTF-8: what
    // the glass shows.
    Result<std::string> read(int row, int column, int count)
    {
        // Checked against the row before the buffer is sized from it.
        if (count < 0 || count > lcd_.columns) return Status(Error::argument);
        std::string text(static_cast<std::size_t>(LPTBUS_LCD_UTF8_SIZE(count)), '\0');
        if (const int result = lptbus_bus_lcd_read_utf8(bus_, &lcd_, row, column, count, text.data(),
                                                    static_cast<int>(text.size()));
            result != LPTBUS_OK) {
            return Status(result);
        }
        text.resize(text.find('\0'));
        return text;
    }
    // The same as raw codes, one byte each.
    Result<std::string> read_codes(int row, int column, int count)
    {
        if (count < 0 || count > lcd_.columns) return Status(Error::argument);
        std::string codes(static_cast<std::size_t>(count) + 1, '\0');
        if (const int result = lptbus_bus_lcd_read(bus_, &lcd_, row, column, codes.data(), count); result != LPTBUS_OK) {
            return Status(result);
        }
        codes.resize(static_cast<std::size_t>(count));
        return codes;
    }
    // The address counter, 0..127.
    Result<int> address()
    {
        const int counter = lptbus_bus_lcd_address(bus_, &lcd_);
        if (counter < 0) return Status(counter);
        return counter;
    }

    const lptbus_lcd &c_struct() const { return lcd_; }

    // The handle of the bus the display is on.
    lptbus_bus bus() const { return bus_; }

private:
    static constexpr int kAtCursor = -1;

    explicit Display(lptbus_bus bus) : bus_(bus) {}

    static Result<Display> made(lptbus_bus bus, int address, const lptbus_lcd_pins &pins, int columns, int rows)
    {
        Display display(bus);
        if (const int result = lptbus_lcd_setup(&display.lcd_, address, &pins, columns, rows); result != LPTBUS_OK) {
            return Status(result);
        }
        return display;
    }
    static Result<Display> made(lptbus_bus bus, int address, Wiring wiring, int columns, int rows)
    {
        lptbus_lcd_pins pins;
        if (const int result = lptbus_lcd_wiring(static_cast<int>(wiring), &pins); result != LPTBUS_OK) {
            return Status(result);
        }
        return made(bus, address, pins, columns, rows);
    }

    Result<int> print_utf8(int row, int column, std::string_view text)
    {
        int replaced = 0;
        if (const int result = lptbus_bus_lcd_print_utf8(bus_, &lcd_, row, column, text.data(),
                                                     static_cast<int>(text.size()), &replaced);
            result != LPTBUS_OK) {
            return Status(result);
        }
        return replaced;
    }

    lptbus_bus bus_;
    lptbus_lcd lcd_{};
};

}  // namespace lptbus

#endif  // LPTBUS_HPP
