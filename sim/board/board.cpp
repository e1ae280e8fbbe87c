#include "sim/board/board.h"

#include <vector>

namespace lptbus::sim {

// A signal nobody heard so far starts from its present level.
void Board::add_listener(SignalListener* listener, std::uint32_t levels)
{
    if (listener == nullptr) return;
    const std::uint32_t signals = listener->signals();
    // The adapter's drivers are told in steps, which keep no level here:
    // theirs is always taken afresh.
    constexpr std::uint32_t kStepped = signal_bit(Signal::AdapterScl) | signal_bit(Signal::AdapterSda);
    emitted_ = (emitted_ & heard_ & ~kStepped) | (levels & (~heard_ | kStepped));
    heard_ |= signals;
    listeners_.push_back(Listening{listener, listener->signal_log(), signals});
    choose_sole();
}

void Board::remove_listener(SignalListener* listener)
{
    for (const Listening& l : listeners_) {
        if (l.listener == listener && l.log != nullptr) hand_over(l);
    }
    std::erase_if(listeners_, [listener](const Listening& l) { return l.listener == listener; });
    heard_ = 0;
    for (const Listening& l : listeners_) heard_ |= l.signals;
    choose_sole();
}

void Board::choose_sole()
{
    sole_ = listeners_.size() == 1 ? listeners_.front() : Listening{nullptr, nullptr, 0};
}

void Board::tell(const Listening& listening, std::uint64_t now, Signal signal, bool level)
{
    if (listening.log == nullptr) return listening.listener->on_signal(now, signal, level);
    if (listening.log->append(logged_change(now, change_code(signal, level)))) hand_over(listening);
}

void Board::hand_over(const Listening& listening)
{
    listening.listener->on_signals(listening.log->take());
}

void Board::tell_missed_stretch()
{
    for (const Listening& l : listeners_) l.listener->on_missed_stretch(now_);
}

void Board::tell_listeners(Signal signal, bool level)
{
    for (const Listening& l : listeners_) {
        if ((l.signals & signal_bit(signal)) != 0) tell(l, now_, signal, level);
    }
}

}  // namespace lptbus::sim
