// The timing rules of the I2C bus for the two speed modes a bit-banged master
// on this adapter can reach. Every limit here is a lower bound; the clock
// frequency bound is kept as the shortest allowed clock period. They are the
// bench's own copy, taken from the I2C-bus standard (NXP UM10204) and the parts'
// datasheets: the bench checks the library against them and trusts nothing
// of the library's.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lptbus::sim {

// What the timing monitor measures, in nanoseconds.
enum class TimingParameter : std::uint8_t {
    ClockPeriod,  // SCL rise to the next clock's rise (1 / fSCL)
    Low,          // tLOW: SCL low
    High,         // tHIGH: SCL high in a clock that carries a bit
    HoldStart,    // tHD;STA: SDA fall of a (repeated) START to SCL fall
    SetupStart,   // tSU;STA: SCL rise to SDA fall of a repeated START
    SetupData,    // tSU;DAT: last SDA change to the rise of a bit clock
    HoldData,     // tHD;DAT: SCL fall to the next SDA change
    SetupStop,    // tSU;STO: SCL rise to SDA rise of a STOP
    BusFree,      // tBUF: SDA rise of a STOP to SDA fall of the next START
    Count
};

inline constexpr std::size_t kTimingParameterCount = static_cast<std::size_t>(TimingParameter::Count);

inline constexpr std::array<TimingParameter, kTimingParameterCount> kTimingParameters = {
    TimingParameter::ClockPeriod, TimingParameter::Low,       TimingParameter::High,
    TimingParameter::HoldStart,   TimingParameter::SetupStart, TimingParameter::SetupData,
    TimingParameter::HoldData,    TimingParameter::SetupStop,  TimingParameter::BusFree};

constexpr std::string_view parameter_name(TimingParameter parameter)
{
    constexpr std::array<std::string_view, kTimingParameterCount> names = {
        "fSCL", "tLOW", "tHIGH", "tHD;STA", "tSU;STA", "tSU;DAT", "tHD;DAT", "tSU;STO", "tBUF"};
    return names[static_cast<std::size_t>(parameter)];
}

inline constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;

struct ModeLimits {
    std::string_view name;
    std::uint32_t max_scl_hz;
    // Minimum of each parameter in ns, indexed by TimingParameter.
    std::array<std::uint64_t, kTimingParameterCount> min_ns;

    constexpr std::uint64_t minimum(TimingParameter parameter) const
    {
        return min_ns[static_cast<std::size_t>(parameter)];
    }
};

// tHD;DAT also has a maximum, but it binds only a device that does not
// stretch the low period; a master that holds SCL low until its data is set
// up is bound by tSU;DAT instead.
inline constexpr ModeLimits kStandardMode = {
    .name = "standard mode (100 kHz)",
    .max_scl_hz = 100'000,
    //         period  tLOW  tHIGH tHD;STA tSU;STA tSU;DAT tHD;DAT tSU;STO tBUF
    .min_ns = {10'000, 4700, 4000, 4000,   4700,   250,    0,      4000,   4700},
};

inline constexpr ModeLimits kFastMode = {
    .name = "fast mode (400 kHz)",
    .max_scl_hz = 400'000,
    //         period  tLOW  tHIGH tHD;STA tSU;STA tSU;DAT tHD;DAT tSU;STO tBUF
    .min_ns = {2500,   1300, 600,  600,    600,    100,    0,      600,    1300},
};

enum class BusMode : std::uint8_t { Standard, Fast, Count };

inline constexpr std::size_t kBusModeCount = static_cast<std::size_t>(BusMode::Count);

inline constexpr std::array<BusMode, kBusModeCount> kBusModes = {BusMode::Standard, BusMode::Fast};

constexpr const ModeLimits& mode_limits(BusMode mode)
{
    return mode == BusMode::Standard ? kStandardMode : kFastMode;
}

static_assert(kStandardMode.minimum(TimingParameter::ClockPeriod) ==
              kNanosecondsPerSecond / kStandardMode.max_scl_hz);
static_assert(kFastMode.minimum(TimingParameter::ClockPeriod) ==
              kNanosecondsPerSecond / kFastMode.max_scl_hz);

}  // namespace lptbus::sim
