// A host program in C++: open the parallel port, ask which devices answer on
// the bus, and write two lines on a PCF8574 backpack display at 0x27.
//
// The port closes itself when `port` goes out of scope, whatever way main
// returns.
#include <cstdio>

#include <lptbus.hpp>

namespace {

constexpr int kExitSetup = 2;
constexpr int kExitNoAnswer = 1;
constexpr int kFirstAddress = 0x08;  // 0x00-0x07 and 0x78-0x7F are reserved
constexpr int kLastAddress = 0x77;
constexpr int kBackpack = 0x27;

}  // namespace

int main()
{
    auto port = lptbus::Port::open();
    if (!port) {
        std::fprintf(stderr, "hello: cannot open the port: %s (%s)\n", port.status().message(),
                     lptbus::Port::open_error());
        return kExitSetup;
    }
    std::printf("adapter on port 0x%03X\n", static_cast<unsigned>(port->address()));

    const lptbus::Bus bus(*port);
    for (int address = kFirstAddress; address <= kLastAddress; ++address) {
        if (bus.answers(address)) std::printf("device at 0x%02X\n", static_cast<unsigned>(address));
    }

    auto display = lptbus::Display::setup(*port, kBackpack, lptbus::Wiring::backpack, 16, 2);
    if (!display) return kExitSetup;
    if (const auto status = display->init(); !status) {
        std::fprintf(stderr, "hello: display at 0x%02X: %s\n", static_cast<unsigned>(kBackpack), status.message());
        return kExitNoAnswer;
    }
    (void)display->print_at(0, 0, "Hello from C++");
    (void)display->print_at(1, 0, "lptbus streams");
    return 0;
}
