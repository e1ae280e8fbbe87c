#include "sim/board.h"

#include <algorithm>

namespace lptbus::sim {

void Board::add_listener(SignalListener* listener, std::uint32_t levels)
{
    if (listener == nullptr) return;
    if (listeners_.empty()) emitted_ = levels;
    listeners_.push_back(listener);
}

void Board::remove_listener(SignalListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void Board::emit_changed(Signal signal, bool level)
{
    const std::uint32_t mask = 1u << static_cast<unsigned>(signal);
    if (((emitted_ & mask) != 0) == level) return;
    emitted_ ^= mask;
    for (SignalListener* listener : listeners_) listener->on_signal(now_, signal, level);
}

}  // namespace lptbus::sim
