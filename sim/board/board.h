// What every device of the bench is wired to: the two bus nets, the /INT
// net, the simulated clock, the wake-up schedule and the listeners that
// watch the signals. The bench core runs it; devices drive its nets, read
// its clock, ask to be woken and report their signals through it.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "sim/board/net.h"
#include "sim/board/signals.h"

namespace lptbus::sim {

namespace detail {
class BenchCore;
}

// A time that never comes: "no wake-up wanted".
inline constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

class Board {
public:
    Net& scl() { return scl_; }
    Net& sda() { return sda_; }
    const Net& scl() const { return scl_; }
    const Net& sda() const { return sda_; }
    // Every expander's /INT (open drain, active low), wired to the adapter's
    // interrupt input. Drive it, then resolve_interrupt().
    Net& interrupt() { return interrupt_; }
    const Net& interrupt() const { return interrupt_; }
    void resolve_interrupt()
    {
        if (interrupt_.resolve()) emit(Signal::Interrupt, interrupt_.level());
    }

    std::uint64_t now() const { return now_; }

    // Someone wants to be woken at this time (the bench calls it back then).
    void schedule(std::uint64_t ns)
    {
        if (ns < next_wake_) next_wake_ = ns;
    }

    // A signal has this level now; listeners hear of it if it changed. The
    // usual case, one listener with a log, costs a few stores.
    void emit(Signal signal, bool level)
    {
        const std::uint32_t bit = signal_bit(signal);
        if ((heard_ & bit) == 0 || ((emitted_ & bit) != 0) == level) return;
        emitted_ ^= bit;
        log_or_tell(signal, level);
    }
    // Whether any listener hears any of these signals (signal_bit each).
    bool listened_to(std::uint32_t signals = kEverySignal) const { return (heard_ & signals) != 0; }

private:
    friend class detail::BenchCore;

    // A bus net took up a new level: no check against the level last told.
    void emit_net(Signal net, bool level)
    {
        if ((heard_ & signal_bit(net)) == 0) return;
        log_or_tell(net, level);
    }
    void log_or_tell(Signal signal, bool level)
    {
        if (sole_.log == nullptr) return tell_listeners(signal, level);
        log(change_code(signal, level));
    }
    // One entry in the sole listener's log, at this time.
    void log(std::uint8_t code)
    {
        if (sole_.log->append(logged_change(now_, code))) hand_over(sole_);
    }
    // Whether there is one listener, which logs and hears all of these
    // signals (signal_bit each): the bench may log them straight.
    bool logs(std::uint32_t signals) const { return sole_.log != nullptr && (sole_.signals & signals) == signals; }

    // Out of line, so that logging for the one listener saves no registers.
    [[gnu::noinline]] void tell_listeners(Signal signal, bool level);
    void tell_missed_stretch();
    // Starts with the levels each signal has now (bit per Signal).
    void add_listener(SignalListener* listener, std::uint32_t levels);
    void remove_listener(SignalListener* listener);

    Net scl_;
    Net sda_;
    Net interrupt_;
    std::uint64_t now_ = 0;
    std::uint64_t next_wake_ = kNever;
    struct Listening {
        SignalListener* listener;
        SignalLog* log;  // null: told of each change by a call
        std::uint32_t signals;
    };
    static void tell(const Listening& listening, std::uint64_t now, Signal signal, bool level);
    void choose_sole();
    // Out of line: once per full log.
    [[gnu::noinline]] static void hand_over(const Listening& listening);

    std::vector<Listening> listeners_;
    // The usual case, one listener, told straight.
    Listening sole_{nullptr, nullptr, 0};
    std::uint32_t heard_ = 0;    // signals some listener hears, bit per Signal
    std::uint32_t emitted_ = 0;  // their levels last told to the listeners (not the nets')
};

}  // namespace lptbus::sim
