// The ports a way into the hardware lets through: the three registers of one
// port, or of each standard port. Every other I/O address answers as an
// address with nothing behind it.
#pragma once

#include <array>
#include <cstddef>

#include "platform/spp.h"

namespace lptbus::platform {

class PortWindow {
public:
    PortWindow() = default;

    // The port at `base`, or all three standard ports for base 0.
    static PortWindow of(int base)
    {
        PortWindow window;
        if (base != 0) {
            window.add(base);
        } else {
            for (const int port : spp::kStandardPorts) window.add(port);
        }
        return window;
    }

    void add(int base) { bases_[count_++] = base; }

    // Whether an I/O address is one of the registers let through.
    bool holds(int address) const
    {
        for (std::size_t i = 0; i < count_; ++i) {
            if (address >= bases_[i] && address < bases_[i] + spp::kRegisterCount) return true;
        }
        return false;
    }

    std::size_t size() const { return count_; }
    int operator[](std::size_t index) const { return bases_[index]; }

private:
    std::array<int, spp::kStandardPorts.size()> bases_{};
    std::size_t count_ = 0;
};

}  // namespace lptbus::platform
