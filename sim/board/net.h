// A net of the bench: wired-AND with a pull-up. A driver can only pull it
// low, and it is high while no driver does. Drivers change at once; the net
// takes up their new level only when resolve() is called, so whoever runs
// the net decides when the devices on it hear of the change.
#pragma once

namespace lptbus::sim {

class Net {
public:
    // One open-drain output on the net, owned by the device that has it.
    class Driver {
    public:
        bool pulling_low() const { return low_; }

    private:
        friend class Net;
        bool low_ = false;
    };

    bool level() const { return level_; }

    void drive(Driver& driver, bool low)
    {
        if (driver.low_ == low) return;
        driver.low_ = low;
        if (low) {
            ++pulling_;
        } else {
            --pulling_;
        }
    }

    // An output whose owner keeps whether it pulls (the adapter's stages,
    // two bits of its port): it starts or stops pulling the net low.
    void pull(bool low)
    {
        if (low) {
            ++pulling_;
        } else {
            --pulling_;
        }
    }

    // Takes up the level the drivers give now; true when it changed.
    bool resolve()
    {
        const bool high = pulling_ == 0;
        if (high == level_) return false;
        level_ = high;
        return true;
    }

private:
    unsigned pulling_ = 0;
    bool level_ = true;
};

}  // namespace lptbus::sim
