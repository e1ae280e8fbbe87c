// A parallel port as the kernel's ppdev driver presents one, with the
// bench's port behind it. It answers as ppdev does for a parport_pc port
// with SPP and PS/2 (bidirectional) registers and no EPP or ECP:
//   - each open file registers with the port at its first PPCLAIM and may
//     then claim and release it; the register ioctls, PPYIELD, PPNEGOT and
//     the interrupt and time-out ioctls need the claim (EINVAL without it);
//   - a PPCLAIM that an exclusive registration (PPEXCL) keeps out fails
//     with ENXIO, as ppdev's does; so does one while another open file
//     holds the port, where ppdev would wait for it: a server that answers
//     one request at a time cannot wait;
//   - a claim puts back the control lines this file had at its last release
//     (at first 0x0C, forward), as parport does;
//   - PPWCONTROL and PPFCONTROL reach the four control lines, and bit 5 of
//     them turns the data lines around, as parport_pc does; PPRCONTROL
//     gives those lines from the driver's copy, with no access;
//   - PPNEGOT to any mode but compatibility fails with EIO: the adapter
//     never answers an IEEE 1284 handshake; read(2) and write(2), the
//     IEEE 1284 transfers, fail with EIO likewise;
//   - PPGETMODES gives PCSPP, TRISTATE and SAFEININT;
//   - a request ppdev does not know gives ENOTTY.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace lptbus::tool::serve {

class BenchRegisters;

using FileHandle = std::uint64_t;

// The largest argument of a ppdev ioctl: a struct timeval of 64-bit fields.
inline constexpr std::size_t kLargestArgument = 16;

struct IoctlAnswer {
    int error = 0;  // 0, or the errno the caller gets
    std::array<unsigned char, kLargestArgument> out{};
    std::size_t out_size = 0;  // bytes of `out` copied back to the caller
};

class ServedPort {
public:
    explicit ServedPort(BenchRegisters& registers);

    FileHandle open();
    // The file's claim goes with it, as when its last descriptor closes.
    void close(FileHandle file);

    // `in` holds the argument a request writes (the size its number names).
    IoctlAnswer ioctl(FileHandle file, unsigned int request, std::span<const unsigned char> in);
    // read(2) and write(2): the errno they fail with.
    int transfer(FileHandle file) const;

private:
    // ppdev's state of one open file.
    struct OpenFile {
        bool exclusive = false;   // PPEXCL before the first claim
        bool registered = false;  // with the port, from the first claim until closed
        bool claimed = false;
        int mode;
        int phase;
        int flags = 0;  // PP_FLAGMASK's bits
        int saved_control_lines;
        bool saved_reverse = false;
        std::int64_t timeout_seconds;
        std::int64_t timeout_microseconds = 0;
    };

    IoctlAnswer claim(FileHandle file, OpenFile& opened);
    void release(OpenFile& opened);
    IoctlAnswer claimed_request(OpenFile& opened, unsigned int request, std::span<const unsigned char> in);
    bool kept_out(FileHandle file, const OpenFile& opened) const;
    void write_control();

    BenchRegisters& registers_;
    std::map<FileHandle, OpenFile> files_;
    FileHandle next_file_ = 1;
    std::optional<FileHandle> holder_;
    // The driver's copy of the control register: the four lines and the
    // direction of the data lines.
    int control_lines_;
    bool reverse_ = false;
};

}  // namespace lptbus::tool::serve
