// Which ports init_iic tries for each selector. The automatic search goes
// through the three standard ports in its own order, not the selectors'.
#pragma once

#include <array>
#include <span>

#include "platform/spp.h"

namespace lptbus::port {

constexpr int kSelectorSearch = 0;

inline constexpr std::array kSearchOrder = {spp::kLpt2, spp::kLptMono, spp::kLpt1};

struct NamedPort {
    int selector;
    int address;
};

inline constexpr std::array kNamedPorts = {
    NamedPort{1, spp::kLpt1},
    NamedPort{2, spp::kLpt2},
    NamedPort{3, spp::kLptMono},
};

// Any selector without a port of its own names the first.
inline constexpr NamedPort kDefaultNamedPort = kNamedPorts.front();

constexpr const NamedPort &named_port(int selector)
{
    for (const NamedPort &port : kNamedPorts) {
        if (port.selector == selector) return port;
    }
    return kDefaultNamedPort;
}

// The ports init_iic tries for a selector, in its order.
constexpr std::span<const int> candidates(int selector)
{
    if (selector == kSelectorSearch) return kSearchOrder;
    return {&named_port(selector).address, 1};
}

}  // namespace lptbus::port
