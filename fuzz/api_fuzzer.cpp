// Drives every exported function, in any order and with any arguments, on a
// virtual bench the input chooses (ports, expanders, glass, access time,
// faults). Library state is reset at the start of each input. After every
// call the harness checks what the header promises: results in their ranges,
// lcd_STRING terminated, no port access while no port is open, a bus left
// idle by every STOP on a healthy bench, and display text that reads back as
// it was printed. The bus monitor is a witness: a call that reports a
// transaction done must have been seen doing it on the wire. Any breach
// aborts with the call that broke it, and libFuzzer keeps the input that led
// there.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench_choice.h"
#include "bus_witness.h"
#include "driver_calls.h"
#include "fuzz_input.h"
#include "library_reset.h"
#include "lptbus.h"
#include "pcf8574/address.h"
#include "platform/spp.h"
#include "port/port_state.h"
#include "promises.h"
#include "sim/bench.h"

namespace lptbus::fuzz {
namespace {

// Port delays the input may choose: the extremes of an int (the library
// treats a negative count as none), small ones, and the tool's largest.
constexpr int kDelays[] = {INT_MIN, -1, 0, 1, 2, 3, 64, 5000};
// The delay loop sits below the byte and display code and is fuzzed on its
// own: above these, a long delay only multiplies the accesses.
constexpr int kLargestDelayForBytes = 64;
constexpr int kLargestDelayForDisplay = 3;
// At 1 ns per access the display is never ready in time: every classic
// instruction runs out its busy polls, and the driver's waits read the port
// until the display's time has passed (1.5 million reads for a clear).
constexpr std::uint64_t kShortestAccessForDisplay = 50;
constexpr std::size_t kTextLimit = 48;
constexpr int kShortRead = 4;    // characters
constexpr int kRareChoice = 64;
// An input stops calling once the bench has seen this many port accesses, so
// that slow clocks and long delays cost a run milliseconds, not minutes.
constexpr std::uint64_t kAccessBudget = 3'000;
constexpr int kPortReports = 3;
constexpr int kMessagesLimit = 4;
constexpr int kMessageLength = 40;  // bytes per message, beyond a register read's needs

bool is_open_port_address(int result)
{
    return result == 0 || result == spp::kLpt1 || result == spp::kLpt2 || result == spp::kLptMono;
}

class Run {
public:
    Run(FuzzInput& in, sim::Bench& bench)
        : in_(in), bench_(bench), witness_(bench.bus()), driver_(bench.config(), witness_)
    {
    }

    void step()
    {
        witness_.begin_call();
        const bool was_open = port::port_is_open();
        const std::uint64_t before = bench_.accesses();
        keeps_display_ = false;
        const Touch touch = call();
        if (!keeps_display_) driver_.disturbed();
        if (!was_open && touch == Touch::AdapterOnly)
            require(bench_.accesses() == before, name_, "no port access while no port is open");
        require(std::memchr(lcd_STRING, 0, sizeof lcd_STRING) != nullptr, name_,
                "lcd_STRING terminated within its 32 bytes");
    }

private:
    // Which port accesses a call may make while no port is open.
    enum class Touch { AdapterOnly, AnyAddress };

    // A clock held near or past the bound costs some 100,000 reads per
    // pulse: single line changes, START and STOP meet it; whole bytes would
    // only repeat it nine times. A second adapter on the bus holds SCL low
    // whenever the host left it mid-transaction.
    bool bytes_are_cheap() const
    {
        return !clock_is_slow(bench_.config()) && adapters() <= 1 && port::port_delay <= kLargestDelayForBytes;
    }

    bool display_is_cheap() const
    {
        return bytes_are_cheap() && port::port_delay <= kLargestDelayForDisplay &&
               bench_.config().access_ns >= kShortestAccessForDisplay;
    }

    // The display can answer as the datasheet says: one adapter on an open
    // port, free lines, and its expander there and acknowledging.
    bool display_healthy() const
    {
        const sim::BenchConfig& config = bench_.config();
        const int sub_address = config.display_expander - sim::kClassicExpanderBase;
        const bool classic = sub_address >= 0 && sub_address < sim::kClassicExpanderCount;
        const unsigned faulty = config.faults.absent_expanders | config.faults.nack_data_expanders;
        return lone_adapter_on_free_lines() && !config.faults.display_busy_forever &&
               !(classic && ((faulty >> sub_address) & 1u) != 0);
    }

    // The open port is the one adapter on the bus, and no fault holds a line.
    bool lone_adapter_on_free_lines() const
    {
        return port::port_is_open() && lines_are_free(bench_.config().faults) &&
               fitting_at(port::port_base) == sim::PortFitting::Adapter && adapters() == 1;
    }

    Touch call_driver()
    {
        if (!display_is_cheap()) return Touch::AdapterOnly;
        keeps_display_ = true;
        name_ = driver_.call(in_, display_healthy());
        return Touch::AdapterOnly;
    }

    // Calls that leave the bus and the display alone.
    Touch leaves_display(Touch touch)
    {
        keeps_display_ = true;
        return touch;
    }

    std::string text()
    {
        std::string text;
        for (int n = in_.below(static_cast<int>(kTextLimit)); n > 0 && !in_.empty(); --n)
            text.push_back(static_cast<char>(in_.byte() | 1));
        return text;
    }

    // After a STOP on a bench whose lines follow the master, SCL is high.
    // (SDA may still be held by a slave that was sending when the master
    // stopped.) Only with one adapter on the bus: another one, left
    // mid-transaction by the host before it chose this port, still holds
    // what it held.
    void check_stop_left_bus_idle()
    {
        if (lone_adapter_on_free_lines()) require(bench_.scl(), name_, "SCL released after STOP");
    }

    // The classic calls make their accesses as they always have, so they
    // can only tell a START that never reached the bus from the status read
    // that sees SCL back high.
    static bool classic_is_witnessed() { return lptbus_get_clock_stretching() != 0; }

    void require_seen(bool seen, const char* promise) const { witness_.require(seen, name_, promise); }

    int adapters() const
    {
        int count = 0;
        for (const int base : spp::kStandardPorts)
            count += fitting_at(base) == sim::PortFitting::Adapter ? 1 : 0;
        return count;
    }

    sim::PortFitting fitting_at(int base) const
    {
        const sim::BenchConfig& config = bench_.config();
        switch (base) {
        case spp::kLpt1: return config.port_378;
        case spp::kLpt2: return config.port_278;
        case spp::kLptMono: return config.port_3bc;
        default: return sim::PortFitting::Absent;
        }
    }

    Touch call();
    Touch call_display();
    Touch call_transfer();

    FuzzInput& in_;
    sim::Bench& bench_;
    BusWitness witness_;
    DriverCalls driver_;
    const char* name_ = "";
    bool keeps_display_ = false;
};

Run::Touch Run::call()
{
    int value = -1;
    switch (in_.below(31)) {
    case 0: name_ = "init_iic"; require(is_open_port_address(init_iic(in_.integer())), name_, "a port address or 0"); return Touch::AnyAddress;
    case 1: name_ = "set_port_delay"; set_port_delay(kDelays[in_.below(static_cast<int>(std::size(kDelays)))]); return leaves_display(Touch::AdapterOnly);
    case 2: name_ = "wait_port"; require(wait_port() == 0, name_, "returns 0"); return Touch::AdapterOnly;
    case 3: name_ = "inp32"; require_range(inp32(in_.integer()), 0, 255, name_); return Touch::AnyAddress;
    case 4: name_ = "out32"; out32(in_.integer(), in_.integer()); return Touch::AnyAddress;
    case 5: name_ = "get_status"; require_range(get_status(in_.integer()), 0, 255, name_); return Touch::AdapterOnly;
    case 6: {
        name_ = "set_strobe";
        const int argument = in_.integer();
        const int result = set_strobe(argument);
        require(result == argument || (result == 0 && !port::port_is_open()), name_, "returns its argument");
        return Touch::AdapterOnly;
    }
    case 7: name_ = "io_enable"; require_range(io_enable(), 0, 1, name_); require_range(io_disable(), 0, 1, "io_disable"); return Touch::AdapterOnly;
    case 8: name_ = "byte_out"; byte_out(in_.integer()); require_range(byte_in(in_.integer()), 0, 255, "byte_in"); return Touch::AdapterOnly;
    case 9: name_ = "iic_ok"; require_range(iic_ok(), 0, 255, name_); return Touch::AdapterOnly;
    case 10: name_ = "deinit_iic"; require(deinit_iic() == 0, name_, "returns 0"); return Touch::AdapterOnly;
    case 11: name_ = "sda_low"; require((in_.flag() ? sda_low() : sda_high()) == 0, name_, "returns 0"); return Touch::AdapterOnly;
    case 12: name_ = "scl_low"; require((in_.flag() ? scl_low() : scl_high()) == 0, name_, "returns 0"); return Touch::AdapterOnly;
    case 13:
        name_ = "read_sda";
        require_range(read_sda(), 0, 1, name_);
        require_range(read_scl(), 0, 1, "read_scl");
        require_range(read_int(), 0, 1, "read_int");
        return Touch::AdapterOnly;
    case 14: name_ = "iic_start"; require(iic_start() == 0, name_, "returns 0"); return Touch::AdapterOnly;
    case 15: name_ = "iic_stop"; require(iic_stop() == 0, name_, "returns 0"); check_stop_left_bus_idle(); return Touch::AdapterOnly;
    case 16:
        name_ = "iic_send_byte";
        if (bytes_are_cheap()) require_range(iic_send_byte(in_.integer()), 0, 1, name_);
        return Touch::AdapterOnly;
    case 17:
        name_ = "iic_read_byte";
        if (bytes_are_cheap()) require_range(iic_read_byte(in_.integer()), 0, 255, name_);
        return Touch::AdapterOnly;
    case 18: {
        name_ = "iic_tx_pcf8574";
        if (!bytes_are_cheap()) return Touch::AdapterOnly;
        const int data = in_.integer();
        const int sub_address = in_.integer();
        const int acknowledged = iic_tx_pcf8574(data, sub_address);
        require_range(acknowledged, 0, 1, name_);
        if (acknowledged == 1) check_stop_left_bus_idle();
        if (acknowledged == 1 && classic_is_witnessed())
            require_seen(witness_.saw_expander_write(pcf8574::write_address(sub_address), data),
                         "an acknowledged write is on the wire");
        return Touch::AdapterOnly;
    }
    case 19: {
        name_ = "_iic_rx_pcf8574";
        if (!bytes_are_cheap()) return Touch::AdapterOnly;
        const bool with_value = in_.flag();
        const int sub_address = in_.integer();
        const int read = _iic_rx_pcf8574(with_value ? &value : nullptr, sub_address);
        require_range(read, 0, 1, name_);
        if (with_value) require_range(value, 0, 255, name_);
        check_stop_left_bus_idle();
        if (read == 1 && classic_is_witnessed())
            require_seen(witness_.saw_expander_read(pcf8574::read_address(sub_address),
                                                    with_value ? std::optional<int>(value) : std::nullopt),
                         "an acknowledged read is on the wire");
        return Touch::AdapterOnly;
    }
    case 20: {
        name_ = "iic_rx_pcf8574";
        if (!bytes_are_cheap()) return Touch::AdapterOnly;
        const int sub_address = in_.integer();
        const int pins = iic_rx_pcf8574(sub_address);
        require_range(pins, 0, 255, name_);
        check_stop_left_bus_idle();
        if (pins != 0 && classic_is_witnessed())
            require_seen(witness_.saw_expander_read(pcf8574::read_address(sub_address), pins),
                         "pins it returns were read on the wire");
        return Touch::AdapterOnly;
    }
    case 21: {
        name_ = "lptbus_probe_ports";
        lptbus_port_report reports[kPortReports];
        const int capacity = in_.flag() ? in_.below(kPortReports + 1) : in_.integer();
        const int covered = lptbus_probe_ports(in_.integer(), capacity <= kPortReports ? reports : nullptr, capacity);
        require(covered == 1 || covered == 3, name_, "1 or 3 ports covered");
        return Touch::AnyAddress;
    }
    case 22: {
        name_ = "lptbus_set_platform";
        lptbus_platform platform{};
        lptbus_get_platform(in_.flag() ? &platform : nullptr);
        lptbus_set_platform(platform.port_read != nullptr ? &platform : &bench_.platform());
        return Touch::AdapterOnly;
    }
    case 23:
        name_ = "lptbus_version";
        require(lptbus_version() == LPTBUS_VERSION_NUMBER, name_, "the header's version");
        require(lptbus_port_error() != nullptr, "lptbus_port_error", "a string");
        return leaves_display(Touch::AdapterOnly);
    case 24: name_ = "lcd_BACKLIGHT"; lcd_BACKLIGHT = in_.integer(); lcd_ADRESS = in_.integer(); return leaves_display(Touch::AdapterOnly);
    case 25: name_ = "lcd_STRING"; std::memset(lcd_STRING, in_.byte() | 1, sizeof lcd_STRING - 1); return leaves_display(Touch::AdapterOnly);
    case 26: return bytes_are_cheap() ? call_transfer() : Touch::AdapterOnly;
    case 27:
    case 28: return call_driver();
    default: return display_is_cheap() ? call_display() : Touch::AdapterOnly;
    }
}

Run::Touch Run::call_display()
{
    int character = -1;
    // The result of a call that returns its last expander write's
    // acknowledge. lcd_rchar's tells of its address instruction only, and
    // lcd_write_str and lcd_read_str return 1 whatever happened.
    int acknowledged = 0;
    switch (in_.below(9)) {
    case 0: name_ = "lcd_init"; lcd_init(); break;
    case 1: name_ = "lcd_get_adress"; require_range(lcd_get_adress(), -1, 127, name_); break;
    case 2: name_ = "lcd_instr"; acknowledged = lcd_instr(in_.integer()); break;
    case 3: name_ = "lcd_wchar"; acknowledged = lcd_wchar(in_.integer()); break;
    case 4: {
        name_ = "lcd_rchar";
        const bool with_character = in_.flag();
        require_range(lcd_rchar(with_character ? &character : nullptr, in_.integer()), 0, 1, name_);
        if (with_character && character != -1) require_range(character, 0, 255, name_);
        break;
    }
    case 5: {
        name_ = "lcd_write_str";
        const std::string written = text();
        require(lcd_write_str(in_.flag() ? written.c_str() : nullptr) == 1, name_, "returns 1");
        break;
    }
    case 6: {
        name_ = "lcd_read_str";
        // Any count is taken and held to 31 characters, 3,700 port accesses
        // each: the long reads come rarely.
        const int count = in_.below(kRareChoice) == 0 ? in_.integer() : in_.below(kShortRead);
        const int address = in_.integer();
        // Exactly the room the header asks for, on the heap so that one byte
        // too many is seen.
        const std::size_t room = static_cast<std::size_t>(count < 0 ? 0 : (count > 31 ? 31 : count)) + 1;
        std::vector<char> destination(room);
        require(lcd_read_str(count, address, in_.flag() ? destination.data() : nullptr) == 1, name_, "returns 1");
        break;
    }
    case 7: name_ = "lcd_backlight"; acknowledged = lcd_backlight(in_.integer()); break;
    default: name_ = "lcd_STRING"; break;
    }
    require_range(acknowledged, 0, 1, name_);
    if (acknowledged == 1 && classic_is_witnessed())
        require_seen(witness_.saw_acknowledged(LPTBUS_PCF8574A_ADDRESS, true),
                     "its last write, acknowledged, is on the wire");
    return Touch::AdapterOnly;
}

// A transfer result is OK or one of the codes the header lists for transfers.
void require_transfer_status(int status, const char* call)
{
    require(status == LPTBUS_OK || status == LPTBUS_ERROR_NACK_ADDRESS ||
                status == LPTBUS_ERROR_NACK_DATA || status == LPTBUS_ERROR_TIMEOUT ||
                status == LPTBUS_ERROR_SDA_HELD || status == LPTBUS_ERROR_NOT_OPEN ||
                status == LPTBUS_ERROR_ARGUMENT,
            call, "a transfer status");
}

Run::Touch Run::call_transfer()
{
    // Every buffer has exactly the length its message names, on the heap.
    std::vector<std::vector<unsigned char>> buffers;
    std::vector<lptbus_i2c_msg> messages;
    const int count = in_.below(kMessagesLimit + 1);
    for (int i = 0; i < count; ++i) {
        const int length = in_.below(kMessageLength);
        buffers.emplace_back(static_cast<std::size_t>(length), static_cast<unsigned char>(in_.byte()));
        lptbus_i2c_msg message{};
        message.addr = static_cast<unsigned short>(in_.flag() ? in_.byte() : in_.byte() & 0x7F);
        message.flags = static_cast<unsigned short>(in_.byte() & LPTBUS_I2C_READ);
        message.len = static_cast<unsigned short>(length);
        message.buf = in_.below(8) == 0 ? nullptr : buffers.back().data();
        messages.push_back(message);
    }
    unsigned char* first = buffers.empty() ? nullptr : buffers.front().data();
    const int first_length = buffers.empty() ? 0 : static_cast<int>(buffers.front().size());
    const int address = in_.flag() ? in_.integer() : in_.byte() & 0x7F;
    int status = LPTBUS_OK;
    bool sent_something = true;
    // The messages the call sent, as the convenience calls build them.
    std::vector<lptbus_i2c_msg> sent;
    const auto message = [&](unsigned short flags, unsigned char* buffer, int length) {
        return lptbus_i2c_msg{static_cast<unsigned short>(address), flags, static_cast<unsigned short>(length), buffer};
    };
    switch (in_.below(4)) {
    case 0: {
        name_ = "lptbus_i2c_transfer";
        lptbus_i2c_result where{};
        const bool with_where = in_.flag();
        status = lptbus_i2c_transfer(in_.below(8) == 0 ? nullptr : messages.data(), count,
                                     with_where ? &where : nullptr);
        sent_something = count > 0;
        sent = messages;
        if (with_where) {
            require(where.status == status, name_, "where.status is the result");
            require_range(where.message, 0, count, name_);
            require(where.byte >= -1 && where.byte < kMessageLength, name_, "where.byte in the message");
        }
        break;
    }
    case 1:
        name_ = "lptbus_i2c_write";
        status = lptbus_i2c_write(address, first, first_length);
        sent = {message(0, first, first_length)};
        break;
    case 2:
        name_ = "lptbus_i2c_read";
        status = lptbus_i2c_read(address, first, first_length);
        sent = {message(LPTBUS_I2C_READ, first, first_length)};
        break;
    default: {
        name_ = "lptbus_i2c_write_read";
        unsigned char* second = buffers.size() < 2 ? nullptr : buffers[1].data();
        const int second_length = buffers.size() < 2 ? 0 : static_cast<int>(buffers[1].size());
        status = lptbus_i2c_write_read(address, first, first_length, second, second_length);
        sent = {message(0, first, first_length), message(LPTBUS_I2C_READ, second, second_length)};
        break;
    }
    }
    require_transfer_status(status, name_);
    if (status == LPTBUS_OK) require_seen(witness_.saw_transfer(sent), "the messages it sent are on the wire");
    if (sent_something && status != LPTBUS_ERROR_ARGUMENT && status != LPTBUS_ERROR_NOT_OPEN)
        check_stop_left_bus_idle();
    return Touch::AdapterOnly;
}

}  // namespace
}  // namespace lptbus::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lptbus;
    fuzz::reset_library();
    fuzz::FuzzInput in(data, size);
    sim::Bench bench(fuzz::choose_bench(in));
    bench.install();
    fuzz::Run run(in, bench);
    while (!in.empty() && bench.accesses() < fuzz::kAccessBudget) run.step();
    return 0;
}
