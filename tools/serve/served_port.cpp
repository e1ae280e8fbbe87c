/*
 * Emulates ppdev's per-file state over the bench's registers. open hands out handles keyed in
 * files_. ioctl answers the requests allowed without a claim and passes the rest, once claimed, to
 * claimed_request. holder_ names the one file that holds the port. control_lines_ and reverse_ are
 * the driver's shared copy: a file saves them at release and gets them back at its next claim, and
 * each change is written through to the control register together with the direction bit. Every
 * answer is an IoctlAnswer whose out bytes the caller copies back.
 */
#include "serve/served_port.h"

#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

#include "platform/spp.h"
#include "serve/bench_registers.h"

namespace lptbus::tool::serve {

namespace {

// The four control lines parport_pc lets a driver write and read back.
constexpr int kControlLines =
    PARPORT_CONTROL_STROBE | PARPORT_CONTROL_AUTOFD | PARPORT_CONTROL_INIT | PARPORT_CONTROL_SELECT;
// What parport gives a device's control lines before its first claim: INIT
// and SELECT IN high.
constexpr int kFirstClaimControlLines = PARPORT_CONTROL_INIT | PARPORT_CONTROL_SELECT;
constexpr unsigned int kModes = PARPORT_MODE_PCSPP | PARPORT_MODE_TRISTATE | PARPORT_MODE_SAFEININT;
// The kernel's IEEE1284_PH_FWD_IDLE and IEEE1284_PH_REV_IDLE (not in the
// user-space headers): where ppdev puts a file that sets a mode.
constexpr int kForwardIdlePhase = 1;
constexpr int kReverseIdlePhase = 5;
// parport's time-out for a device's transfers, as PPGETTIME reports it.
constexpr std::int64_t kDefaultTimeoutSeconds = 5;

// PPGETTIME and PPSETTIME carry a struct timeval: two 32-bit fields from a
// 32-bit program, two 64-bit ones from a 64-bit program.
constexpr unsigned int kGetTime32 = _IOR(PP_IOCTL, _IOC_NR(PPGETTIME), std::int32_t[2]);
// _IOR and _IOW encode the argument's size, so the 8-byte and 16-byte timevals give different
// request numbers for the same ioctl.
constexpr unsigned int kSetTime32 = _IOW(PP_IOCTL, _IOC_NR(PPSETTIME), std::int32_t[2]);
constexpr unsigned int kGetTime64 = _IOR(PP_IOCTL, _IOC_NR(PPGETTIME), std::int64_t[2]);
constexpr unsigned int kSetTime64 = _IOW(PP_IOCTL, _IOC_NR(PPSETTIME), std::int64_t[2]);

// The reverse modes start with the peripheral's turn, the others with the host's.
int idle_phase(int mode)
{
    // Strips the device-ID and address flags, so NIBBLE with DEVICEID still counts as a reverse
    // mode.
    const int plain = mode & ~(IEEE1284_DEVICEID | IEEE1284_ADDR);
    return plain == IEEE1284_MODE_NIBBLE || plain == IEEE1284_MODE_BYTE ? kReverseIdlePhase : kForwardIdlePhase;
}

IoctlAnswer failure(int error)
{
    IoctlAnswer answer;
    answer.error = error;
    return answer;
}

IoctlAnswer done()
{
    return {};
}

template <class Value>
IoctlAnswer returning(Value value)
{
    // Keeps every returned value within out's 16 bytes.
    static_assert(sizeof(Value) <= kLargestArgument);
    IoctlAnswer answer;
    std::memcpy(answer.out.data(), &value, sizeof value);
    answer.out_size = sizeof value;
    return answer;
}

// The argument a request writes; false when the caller sent too little.
template <class Value>
bool argument(std::span<const unsigned char> in, Value& value)
{
    // Callers turn false into EFAULT.
    if (in.size() < sizeof value) return false;
    std::memcpy(&value, in.data(), sizeof value);
    return true;
}

template <class Field>
IoctlAnswer returning_time(std::int64_t seconds, std::int64_t microseconds)
{
    // Narrows the stored 64-bit time for the 32-bit form.
    const std::array<Field, 2> time = {static_cast<Field>(seconds), static_cast<Field>(microseconds)};
    return returning(time);
}

}  // namespace

ServedPort::ServedPort(BenchRegisters& registers)
    : registers_(registers), control_lines_(kFirstClaimControlLines)
{
}

FileHandle ServedPort::open()
{
    OpenFile opened;
    opened.mode = IEEE1284_MODE_COMPAT;
    opened.phase = idle_phase(opened.mode);
    opened.saved_control_lines = kFirstClaimControlLines;
    opened.timeout_seconds = kDefaultTimeoutSeconds;
    // Handles start at 1 and only increase, so the handle of a closed file is not handed out
    // again.
    const FileHandle file = next_file_++;
    files_.emplace(file, opened);
    return file;
}

void ServedPort::close(FileHandle file)
{
    const auto found = files_.find(file);
    if (found == files_.end()) return;
    // A file closed while it holds the claim gives it up, which clears holder_ for the others.
    if (found->second.claimed) release(found->second);
    files_.erase(found);
}

int ServedPort::transfer(FileHandle file) const
{
    const auto found = files_.find(file);
    // EINVAL without the claim, EIO with it: the IEEE 1284 transfers are never carried out.
    if (found == files_.end() || !found->second.claimed) return EINVAL;
    return EIO;
}

bool ServedPort::kept_out(FileHandle file, const OpenFile& opened) const
{
    // Example: file 1 sets PPEXCL, claims and releases; file 2's first PPCLAIM then meets
    // registered, exclusive file 1 and is kept out. A file that is already registered skips this
    // loop.
    if (holder_ && *holder_ != file) return true;
    if (opened.registered) return false;
    for (const auto& [other, state] : files_) {
        if (other == file || !state.registered) continue;
        if (opened.exclusive || state.exclusive) return true;
    }
    return false;
}

void ServedPort::write_control()
{
    registers_.write(spp::kControlOffset, control_lines_ | (reverse_ ? spp::kControlDirection : 0));
}

IoctlAnswer ServedPort::claim(FileHandle file, OpenFile& opened)
{
    // A second PPCLAIM on the same file fails with EINVAL.
    if (opened.claimed) return failure(EINVAL);
    if (kept_out(file, opened)) return failure(ENXIO);
    opened.registered = true;
    opened.claimed = true;
    holder_ = file;
    control_lines_ = opened.saved_control_lines;
    reverse_ = opened.saved_reverse;
    // Writes the restored lines and direction at once, so the register matches the new holder.
    write_control();
    return done();
}

void ServedPort::release(OpenFile& opened)
{
    opened.saved_control_lines = control_lines_;
    opened.saved_reverse = reverse_;
    opened.claimed = false;
    // The current lines go with the file, to be put back at its next claim.
    holder_.reset();
}

IoctlAnswer ServedPort::ioctl(FileHandle file, unsigned int request, std::span<const unsigned char> in)
{
    const auto found = files_.find(file);
    if (found == files_.end()) return failure(EBADF);
    OpenFile& opened = found->second;
    int number = 0;

    // What ppdev answers with or without the claim.
    switch (request) {
    case PPCLAIM: return claim(file, opened);
    case PPEXCL:
        // Before registration PPEXCL marks the file; afterwards it succeeds only for a file that
        // is already exclusive.
        if (!opened.registered) {
            opened.exclusive = true;
            return done();
        }
        return opened.exclusive ? done() : failure(EINVAL);
    case PPSETMODE:
        if (!argument(in, number)) return failure(EFAULT);
        opened.mode = number;
        // Setting a mode also moves the file to that mode's idle phase.
        opened.phase = idle_phase(number);
        return done();
    case PPGETMODE: return returning(opened.mode);
    case PPSETPHASE:
        if (!argument(in, number)) return failure(EFAULT);
        opened.phase = number;
        return done();
    case PPGETPHASE: return returning(opened.phase);
    case PPGETMODES: return returning(kModes);
    case PPSETFLAGS:
        if (!argument(in, number)) return failure(EFAULT);
        // Bits outside PP_FLAGMASK are dropped.
        opened.flags = number & PP_FLAGMASK;
        return done();
    case PPGETFLAGS: return returning(opened.flags);
    default: break;
    }
    // Any other request of ppdev's type needs the claim; a request of a foreign type gives ENOTTY
    // before that check.
    if (_IOC_TYPE(request) != PP_IOCTL) return failure(ENOTTY);
    if (!opened.claimed) return failure(EINVAL);
    return claimed_request(opened, request, in);
}

IoctlAnswer ServedPort::claimed_request(OpenFile& opened, unsigned int request, std::span<const unsigned char> in)
{
    unsigned char byte = 0;
    int number = 0;
    switch (request) {
    // Reads go through the bench, whose clock catches up first.
    case PPRSTATUS: return returning(static_cast<unsigned char>(registers_.read(spp::kStatusOffset)));
    case PPRDATA: return returning(static_cast<unsigned char>(registers_.read(spp::kDataOffset)));
    // No register access; the copy holds only the four lines, so after PPWCONTROL 0x2F this gives
    // 0x0F.
    case PPRCONTROL: return returning(static_cast<unsigned char>(control_lines_));
    case PPWDATA:
        if (!argument(in, byte)) return failure(EFAULT);
        registers_.write(spp::kDataOffset, byte);
        return done();
    case PPWCONTROL:
        if (!argument(in, byte)) return failure(EFAULT);
        // parport_pc turns the data lines around for bit 5, and never back.
        if ((byte & spp::kControlDirection) != 0) reverse_ = true;
        control_lines_ = byte & kControlLines;
        write_control();
        return done();
    case PPFCONTROL: {
        ppdev_frob_struct frob{};
        if (!argument(in, frob)) return failure(EFAULT);
        if ((frob.mask & spp::kControlDirection) != 0) reverse_ = (frob.val & spp::kControlDirection) != 0;
        // Clears the masked lines, then XORs in val: mask 0x03 and val 0x01 on 0x0C give 0x0D.
        control_lines_ = (control_lines_ & ~(frob.mask & kControlLines)) ^ (frob.val & kControlLines);
        write_control();
        return done();
    }
    case PPDATADIR:
        if (!argument(in, number)) return failure(EFAULT);
        reverse_ = number != 0;
        write_control();
        return done();
    // The claim was checked in ioctl, so release always has a claim to give up.
    case PPRELEASE: release(opened); return done();
    case PPYIELD: return done();
    case PPNEGOT:
        if (!argument(in, number)) return failure(EFAULT);
        return number == IEEE1284_MODE_COMPAT ? done() : failure(EIO);
    case PPWCTLONIRQ:
        // The adapter's interrupt line raises no interrupt here, so the
        // lines to set on one are never needed.
        if (!argument(in, byte)) return failure(EFAULT);
        return done();
    // No interrupt is ever counted, so the count is 0.
    case PPCLRIRQ: return returning(0);
    case kGetTime32: return returning_time<std::int32_t>(opened.timeout_seconds, opened.timeout_microseconds);
    case kGetTime64: return returning_time<std::int64_t>(opened.timeout_seconds, opened.timeout_microseconds);
    case kSetTime32:
    case kSetTime64: {
        std::array<std::int64_t, 2> time{};
        if (request == kSetTime32) {
            std::array<std::int32_t, 2> narrow{};
            if (!argument(in, narrow)) return failure(EFAULT);
            // Widens the 32-bit fields, so one check and one store serve both forms.
            time = {narrow[0], narrow[1]};
        } else if (!argument(in, time)) {
            return failure(EFAULT);
        }
        // Example: {0, 0} and {-1, 0} give EINVAL, while {0, 1} is kept.
        if (time[0] < 0 || time[1] < 0 || (time[0] == 0 && time[1] == 0)) return failure(EINVAL);
        opened.timeout_seconds = time[0];
        opened.timeout_microseconds = time[1];
        return done();
    }
    default: return failure(ENOTTY);
    }
}

}  // namespace lptbus::tool::serve
