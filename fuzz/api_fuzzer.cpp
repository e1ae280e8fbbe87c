// Drives the whole exported interface in random order on the virtual bench.
// Whatever the order and the arguments, nothing may crash, hang or write out
// of bounds, and lcd_STRING stays a terminated string.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lptbus.h"
#include "sim/bench.h"

namespace {

class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return position_ >= size_; }
    int byte() { return empty() ? 0 : data_[position_++]; }
    int signed_byte() { return static_cast<std::int8_t>(byte()); }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

constexpr std::size_t kTextLimit = 48;
constexpr int kOperations = 25;

void run_one(Input &in)
{
    char buffer[sizeof lcd_STRING] = {};
    int value = 0;
    switch (in.byte() % kOperations) {
    case 0: init_iic(in.signed_byte() % 5); break;
    case 1: set_port_delay(in.signed_byte() % 4); break;
    case 2: iic_start(); break;
    case 3: iic_stop(); break;
    case 4: iic_send_byte(in.signed_byte()); break;
    case 5: iic_read_byte(in.byte() & 1); break;
    case 6: iic_tx_pcf8574(in.byte(), in.signed_byte() % 10); break;
    case 7: _iic_rx_pcf8574(in.byte() & 1 ? &value : nullptr, in.signed_byte() % 10); break;
    case 8: iic_rx_pcf8574(in.byte() % 8); break;
    case 9: lcd_init(); break;
    case 10: lcd_instr(in.signed_byte()); break;
    case 11: lcd_wchar(in.signed_byte()); break;
    case 12: lcd_rchar(in.byte() & 1 ? &value : nullptr, in.byte() % 128); break;
    case 13: {
        std::string text;
        for (int n = in.byte() % static_cast<int>(kTextLimit); n > 0 && !in.empty(); --n)
            text.push_back(static_cast<char>(in.byte() | 1));
        lcd_write_str(in.byte() & 1 ? text.c_str() : nullptr);
        break;
    }
    case 14: {
        const int count = in.signed_byte();
        lcd_read_str(count, in.byte() % 64, in.byte() & 1 ? buffer : nullptr);
        if (std::memchr(buffer, 0, sizeof buffer) == nullptr) std::abort();
        break;
    }
    case 15: lcd_backlight(in.signed_byte()); break;
    case 16: lcd_get_adress(); break;
    case 17: (in.byte() & 1 ? sda_low : sda_high)(); break;
    case 18: (in.byte() & 1 ? scl_low : scl_high)(); break;
    case 19: read_sda(); read_scl(); read_int(); break;
    case 20: byte_out(in.byte()); byte_in(0); break;
    case 21: set_strobe(in.signed_byte()); io_enable(); io_disable(); break;
    case 22: iic_ok(); break;
    case 23: {
        lptbus_port_report reports[3];
        lptbus_probe_ports(in.signed_byte() % 5, reports, in.signed_byte() % 4);
        break;
    }
    default: deinit_iic(); break;
    }
    if (std::memchr(lcd_STRING, 0, sizeof lcd_STRING) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    lptbus::sim::BenchConfig config;
    config.expanders = 0x09;  // the display's expander and one at sub-address 3
    lptbus::sim::Bench bench(config);
    bench.install();
    Input in(data, size);
    while (!in.empty()) run_one(in);
    return 0;
}
