/*
 * Models an LM75 on top of I2cSlave: a temperature held in half degrees, a configuration byte and
 * two limit registers. A write's first byte sets pointer_, and later bytes go to the register it
 * names. Temperature takes writes and drops them. Reads send the named register high byte first,
 * wrapping within it. A placement's variant is either empty, for the power-on temperature, or
 * temp=DEGREES.
 */
#include "sim/devices/lm75.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace lptbus::sim {
namespace {

constexpr int kFractionBits = 7;         // unused bits below the 9-bit value
constexpr std::uint16_t kValueMask = 0xFF80;
constexpr int kHalvesPerDegree = 2;
constexpr int kByteShift = 8;
constexpr std::uint8_t kByteMask = 0xFF;
constexpr double kPowerOnHysteresis = 75.0;
constexpr double kPowerOnOvertemperature = 80.0;
constexpr std::string_view kTemperatureSetting = "temp=";

std::uint16_t register_of(int half_degrees)
{
    // The 9-bit two's complement value sits above seven unused bits, e.g. 25 °C is 50 halves,
    // giving 0x1900, and -0.5 °C is -1, giving 0xFF80 once truncated.
    return static_cast<std::uint16_t>(static_cast<unsigned>(half_degrees) << kFractionBits);
}

int half_degrees_of(double celsius)
{
    const double clamped = std::clamp(celsius, Lm75::kLowest, Lm75::kHighest);
    // Clamped first, then rounded to the nearest half, halves away from zero, e.g. 25.3 gives
    // 50.6, rounded to 51, read back as 25.5.
    return static_cast<int>(std::lround(clamped * kHalvesPerDegree));
}

double setting_temperature(const std::string& setting)
{
    if (setting.empty()) return Lm75::kPowerOnTemperature;
    // Skips the prefix's length without checking it; the prefix itself is checked below.
    const std::string value = setting.substr(std::min(setting.size(), kTemperatureSetting.size()));
    char* end = nullptr;
    const double celsius = value.empty() ? 0.0 : std::strtod(value.c_str(), &end);
    // Written so that NaN, which compares false with everything, is refused too.
    const bool in_range = celsius >= Lm75::kLowest && celsius <= Lm75::kHighest;
    // The order matters: value.empty() is tested before *end, because end stays null when strtod
    // was not called.
    if (!setting.starts_with(kTemperatureSetting) || value.empty() || *end != '\0' || !in_range) {
        throw std::invalid_argument("lm75 takes temp=DEGREES (-55 to 125), not '" + setting + "'");
    }
    return celsius;
}

}  // namespace

Lm75::Lm75(std::uint8_t address, double celsius)
    : I2cSlave(address),
      limits_{register_of(half_degrees_of(kPowerOnHysteresis)), register_of(half_degrees_of(kPowerOnOvertemperature))}
{
    set_temperature(celsius);
}

Lm75::Lm75(const DevicePlacement& placement, const BenchConfig&)
    : Lm75(placement.address, setting_temperature(placement.variant))
{
}

void Lm75::set_temperature(double celsius)
{
    half_degrees_ = half_degrees_of(celsius);
}

double Lm75::temperature() const
{
    return static_cast<double>(half_degrees_) / kHalvesPerDegree;
}

std::uint16_t Lm75::reg(Register which) const
{
    switch (which) {
    case Temperature: return register_of(half_degrees_);
    case Configuration: return configuration_;
    case Hysteresis:
    // Hysteresis and Overtemperature index limits_ as 0 and 1, the order the constructor fills
    // them.
    case Overtemperature: return limits_[static_cast<std::size_t>(which - Hysteresis)];
    }
    return 0;
}

bool Lm75::selected(bool read)
{
    pointer_next_ = !read;
    byte_ = 0;
    return true;
}

void Lm75::received(std::uint8_t byte)
{
    if (pointer_next_) {
        pointer_next_ = false;
        pointer_ = static_cast<std::uint8_t>(byte & kPointerBits);
        return;
    }
    // Bytes past the register's length are still acknowledged and counted but change nothing.
    if (byte_ >= register_length()) return;  // past the register: taken, and dropped
    const int index = byte_++;
    if (pointer_ == Configuration) {
        configuration_ = byte;
    } else if (pointer_ != Temperature) {
        std::uint16_t& limit = limits_[static_cast<std::size_t>(pointer_ - Hysteresis)];
        const int shift = index == 0 ? kByteShift : 0;
        // The first byte replaces the high half, the second the low. The mask then clears the
        // seven unused bits, e.g. 0x50 then 0xFF gives 0x5080.
        limit = static_cast<std::uint16_t>((limit & ~(kByteMask << shift)) | (byte << shift));
        limit &= kValueMask;
    }
}

std::uint8_t Lm75::next_to_send()
{
    const std::uint16_t value = reg(static_cast<Register>(pointer_));
    const int length = register_length();
    // Reading past the end wraps within the register, e.g. 0x1900 reads 0x19, 0x00, 0x19 and so
    // on.
    const int index = byte_ % length;
    byte_ = (byte_ + 1) % length;
    const int shift = (length - 1 - index) * kByteShift;
    return static_cast<std::uint8_t>((value >> shift) & kByteMask);
}

}  // namespace lptbus::sim
