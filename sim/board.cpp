#include "sim/board.h"

#include <vector>

namespace lptbus::sim {

// A signal nobody heard so far starts from its present level.
void Board::add_listener(SignalListener* listener, std::uint32_t levels)
{
    if (listener == nullptr) return;
    const std::uint32_t signals = listener->signals();
    emitted_ = (emitted_ & heard_) | (levels & ~heard_);
    heard_ |= signals;
    listeners_.push_back(Listening{listener, signals});
}

void Board::remove_listener(SignalListener* listener)
{
    std::erase_if(listeners_, [listener](const Listening& l) { return l.listener == listener; });
    heard_ = 0;
    for (const Listening& l : listeners_) heard_ |= l.signals;
}

void Board::emit_changed(Signal signal, bool level)
{
    const std::uint32_t mask = signal_bit(signal);
    if (((emitted_ & mask) != 0) == level) return;
    emitted_ ^= mask;
    for (const Listening& l : listeners_) {
        if ((l.signals & mask) != 0) l.listener->on_signal(now_, signal, level);
    }
}

}  // namespace lptbus::sim
