// An LM75 temperature sensor at 0x48-0x4F (its three address pins).
//
// A pointer register picks one of four registers: 0 temperature (read
// only), 1 configuration (one byte), 2 Thyst and 3 Tos. The first byte
// written after the address sets the pointer; further bytes write the
// register picked, most significant byte first. A read sends the register
// the pointer picks, most significant byte first, and goes on round it for
// as long as the master acknowledges.
//
// Temperatures are 9-bit two's complement in 0.5 degree steps, left-justified
// in 16 bits: +25.0 is 0x1900, -0.5 is 0xFF80, -25.0 is 0xE700. Power-on:
// configuration 0x00, Thyst 75 degrees, Tos 80. The bench sets the measured
// temperature (-55 to +125 degrees, to the nearest half degree); the fitting
// setting "temp=23.5" gives it at power-on (25 degrees without). The
// comparator output, the fault queue and shutdown are not modelled.
#pragma once

#include <array>
#include <cstdint>

#include "sim/config.h"
#include "sim/devices/i2c_slave.h"

namespace lptbus::sim {

class Lm75 final : public I2cSlave {
public:
    enum Register : std::uint8_t { Temperature = 0, Configuration = 1, Hysteresis = 2, Overtemperature = 3 };

    static constexpr double kLowest = -55.0;
    static constexpr double kHighest = 125.0;
    static constexpr double kPowerOnTemperature = 25.0;

    explicit Lm75(std::uint8_t address, double celsius = kPowerOnTemperature);
    // Settings: empty, or "temp=DEGREES".
    Lm75(const DevicePlacement& placement, const BenchConfig& config);

    // Clamped to the part's range and rounded to its half-degree steps.
    void set_temperature(double celsius);
    double temperature() const;

    // A register as the bus reads it (one byte for the configuration, else 16 bits).
    std::uint16_t reg(Register which) const;
    std::uint8_t pointer() const { return pointer_; }

private:
    static constexpr std::uint8_t kPointerBits = 0x03;

    bool selected(bool read) override;
    void received(std::uint8_t byte) override;
    std::uint8_t next_to_send() override;

    int register_length() const { return pointer_ == Configuration ? 1 : 2; }

    int half_degrees_ = 0;  // the measured temperature, in 0.5 degree steps
    std::uint8_t configuration_ = 0;
    std::array<std::uint16_t, 2> limits_{};  // Thyst, Tos, as their registers hold them
    std::uint8_t pointer_ = Temperature;
    bool pointer_next_ = false;  // the next byte written sets the pointer
    int byte_ = 0;               // index of the next byte within the register
};

}  // namespace lptbus::sim
