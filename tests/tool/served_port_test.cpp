// The port `lptbus serve` answers for, in-process: ppdev's requests as the
// kernel's driver answers them on a parport_pc port with the bench's adapter
// behind it, and the bench's clock catching up with the host's.
#include <gtest/gtest.h>

#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "serve/bench_registers.h"
#include "serve/served_port.h"
#include "sim/bench.h"

namespace lptbus::tool::serve {
namespace {

constexpr int kBase = 0x378;
constexpr int kSclLow = PARPORT_STATUS_ERROR;
constexpr int kSdaLow = PARPORT_STATUS_ACK;
constexpr int kLoopBack = PARPORT_STATUS_SELECT;
// The idle adapter with the bus released, as a claim leaves it: reserved
// bits high, PAPER END (no interrupt) high, and the loop-back of SELECT IN,
// which parport sets at a device's first claim.
constexpr int kIdleStatus = 0x27 | kLoopBack;
constexpr int kSclAndSdaDrivers = 0x03;  // data bits 0 and 1
constexpr unsigned int kModes = PARPORT_MODE_PCSPP | PARPORT_MODE_TRISTATE | PARPORT_MODE_SAFEININT;
constexpr std::uint64_t kMs = 1'000'000;

// A host clock the test moves by hand.
struct ManualClock {
    std::uint64_t now_ns = 0;
    HostClock clock()
    {
        return [this] { return now_ns; };
    }
};

class ServedPortTest : public ::testing::Test {
protected:
    ManualClock host;
    sim::Bench bench;
    BenchRegisters registers{bench, kBase, host.clock()};
    ServedPort port{registers};

    IoctlAnswer ask(FileHandle file, unsigned int request, std::vector<unsigned char> in = {})
    {
        return port.ioctl(file, request, in);
    }
    int byte_of(FileHandle file, unsigned int request)
    {
        const IoctlAnswer answer = ask(file, request);
        EXPECT_EQ(answer.error, 0);
        EXPECT_EQ(answer.out_size, 1U);
        return answer.out[0];
    }
    template <class Value>
    static std::vector<unsigned char> bytes(Value value)
    {
        std::vector<unsigned char> in(sizeof value);
        std::memcpy(in.data(), &value, sizeof value);
        return in;
    }
    template <class Value>
    static Value value_of(const IoctlAnswer& answer)
    {
        Value value{};
        EXPECT_EQ(answer.out_size, sizeof value);
        std::memcpy(&value, answer.out.data(), sizeof value);
        return value;
    }
};

struct Refusal {
    const char* name;
    unsigned int request;
    std::vector<unsigned char> in;
    int error;
};

// What a file that has not claimed the port gets, as ppdev answers it.
const std::vector<Refusal> kBeforeTheClaim = {
    {"read_status", PPRSTATUS, {}, EINVAL},
    {"read_data", PPRDATA, {}, EINVAL},
    {"write_data", PPWDATA, {0x00}, EINVAL},
    {"write_control", PPWCONTROL, {0x04}, EINVAL},
    {"release", PPRELEASE, {}, EINVAL},
    {"yield", PPYIELD, {}, EINVAL},
    {"negotiate", PPNEGOT, {0, 1, 0, 0}, EINVAL},
    {"another_driver's_request", _IO('x', 1), {}, ENOTTY},
};

TEST_F(ServedPortTest, BeforeTheClaimRegistersAreRefusedAndModesAnswered)
{
    const FileHandle file = port.open();
    for (const Refusal& refusal : kBeforeTheClaim) {
        EXPECT_EQ(ask(file, refusal.request, refusal.in).error, refusal.error) << refusal.name;
    }
    EXPECT_EQ(value_of<unsigned int>(ask(file, PPGETMODES)), kModes);
    EXPECT_EQ(value_of<int>(ask(file, PPGETMODE)), IEEE1284_MODE_COMPAT);
    EXPECT_EQ(bench.accesses(), 0U) << "nothing reached the bench";
}

TEST_F(ServedPortTest, TheRegistersAreTheBenchsAdapterPort)
{
    const FileHandle file = port.open();
    ASSERT_EQ(ask(file, PPCLAIM).error, 0);
    EXPECT_EQ(byte_of(file, PPRSTATUS), kIdleStatus);

    // Both line drivers pull: the latch reads back, the status sees both lines low.
    ASSERT_EQ(ask(file, PPWDATA, {kSclAndSdaDrivers}).error, 0);
    EXPECT_EQ(byte_of(file, PPRDATA), kSclAndSdaDrivers);
    EXPECT_EQ(byte_of(file, PPRSTATUS), kIdleStatus | kSclLow | kSdaLow);
    ASSERT_EQ(ask(file, PPWDATA, {0x00}).error, 0);
    EXPECT_FALSE(bench.bus().in_transaction());

    // QEMU sets bits 6 and 7 of what it writes; parport_pc keeps the four lines.
    ASSERT_EQ(ask(file, PPWCONTROL, {0xC0 | PARPORT_CONTROL_SELECT}).error, 0);
    EXPECT_EQ(byte_of(file, PPRCONTROL), PARPORT_CONTROL_SELECT);
    EXPECT_EQ(bench.peek(kBase + 2), PARPORT_CONTROL_SELECT);
    EXPECT_EQ(byte_of(file, PPRSTATUS) & kLoopBack, kLoopBack) << "the adapter's loop-back follows SELECT IN";

    const ppdev_frob_struct clear_select{PARPORT_CONTROL_SELECT, 0};
    ASSERT_EQ(ask(file, PPFCONTROL, bytes(clear_select)).error, 0);
    EXPECT_EQ(byte_of(file, PPRSTATUS) & kLoopBack, 0);
}

TEST_F(ServedPortTest, TheDataLinesTurnAroundByDirectionOrControlBitFive)
{
    const FileHandle file = port.open();
    ASSERT_EQ(ask(file, PPCLAIM).error, 0);
    ASSERT_EQ(ask(file, PPWDATA, {0x5A}).error, 0);
    ASSERT_EQ(ask(file, PPDATADIR, bytes(1)).error, 0);
    EXPECT_EQ(byte_of(file, PPRDATA), bench.config().data_input) << "the lines are inputs";
    EXPECT_EQ(byte_of(file, PPRCONTROL) & 0x20, 0) << "ppdev keeps the direction out of the control lines";
    ASSERT_EQ(ask(file, PPDATADIR, bytes(0)).error, 0);
    EXPECT_EQ(byte_of(file, PPRDATA), 0x5A);
    ASSERT_EQ(ask(file, PPWCONTROL, {0x20 | PARPORT_CONTROL_INIT}).error, 0);
    EXPECT_EQ(byte_of(file, PPRDATA), bench.config().data_input);
}

TEST_F(ServedPortTest, ModesTheAdapterLacksAreRefusedAsOnAPortWithoutThem)
{
    const FileHandle file = port.open();
    ASSERT_EQ(ask(file, PPCLAIM).error, 0);
    EXPECT_EQ(ask(file, PPNEGOT, bytes(IEEE1284_MODE_COMPAT)).error, 0);
    EXPECT_EQ(ask(file, PPNEGOT, bytes(IEEE1284_MODE_EPP)).error, EIO);
    EXPECT_EQ(ask(file, PPNEGOT, bytes(IEEE1284_MODE_ECP)).error, EIO);
    // QEMU asks for EPP mode, then reads or writes: the transfer fails.
    EXPECT_EQ(ask(file, PPSETMODE, bytes(IEEE1284_MODE_EPP)).error, 0);
    EXPECT_EQ(value_of<int>(ask(file, PPGETMODE)), IEEE1284_MODE_EPP);
    EXPECT_EQ(port.transfer(file), EIO);
    EXPECT_EQ(ask(file, _IO(PP_IOCTL, 0x7F)).error, ENOTTY);
}

TEST_F(ServedPortTest, OneFileHoldsThePortAtATime)
{
    const FileHandle first = port.open();
    const FileHandle second = port.open();
    ASSERT_EQ(ask(first, PPCLAIM).error, 0);
    EXPECT_EQ(ask(first, PPCLAIM).error, EINVAL) << "ppdev: you've already got it";
    EXPECT_EQ(ask(second, PPCLAIM).error, ENXIO);
    ASSERT_EQ(ask(first, PPRELEASE).error, 0);
    EXPECT_EQ(ask(second, PPCLAIM).error, 0);
    EXPECT_EQ(ask(first, PPCLAIM).error, ENXIO);
    port.close(second);  // closing lets go of the claim
    EXPECT_EQ(ask(first, PPCLAIM).error, 0);
}

TEST_F(ServedPortTest, AnExclusiveRegistrationKeepsOthersOutUntilItsFileCloses)
{
    const FileHandle exclusive = port.open();
    const FileHandle other = port.open();
    ASSERT_EQ(ask(exclusive, PPEXCL).error, 0);
    ASSERT_EQ(ask(exclusive, PPCLAIM).error, 0);
    ASSERT_EQ(ask(exclusive, PPRELEASE).error, 0);
    EXPECT_EQ(ask(other, PPCLAIM).error, ENXIO) << "released, but still registered";
    EXPECT_EQ(ask(exclusive, PPEXCL).error, 0) << "too late, but no error when exclusive already";
    port.close(exclusive);
    ASSERT_EQ(ask(other, PPCLAIM).error, 0);
    EXPECT_EQ(ask(other, PPEXCL).error, EINVAL) << "registered without it";

    const FileHandle latecomer = port.open();
    ASSERT_EQ(ask(other, PPRELEASE).error, 0);
    ASSERT_EQ(ask(latecomer, PPEXCL).error, 0);
    EXPECT_EQ(ask(latecomer, PPCLAIM).error, ENXIO) << "another file is registered";
}

TEST_F(ServedPortTest, EachClaimPutsBackTheControlLinesOfItsFile)
{
    const FileHandle first = port.open();
    const FileHandle second = port.open();
    ASSERT_EQ(ask(first, PPCLAIM).error, 0);
    EXPECT_EQ(byte_of(first, PPRCONTROL), PARPORT_CONTROL_INIT | PARPORT_CONTROL_SELECT);
    ASSERT_EQ(ask(first, PPWCONTROL, {PARPORT_CONTROL_AUTOFD}).error, 0);
    ASSERT_EQ(ask(first, PPRELEASE).error, 0);
    ASSERT_EQ(ask(second, PPCLAIM).error, 0);
    EXPECT_EQ(bench.peek(kBase + 2), PARPORT_CONTROL_INIT | PARPORT_CONTROL_SELECT);
    ASSERT_EQ(ask(second, PPRELEASE).error, 0);
    ASSERT_EQ(ask(first, PPCLAIM).error, 0);
    EXPECT_EQ(bench.peek(kBase + 2), PARPORT_CONTROL_AUTOFD);
}

TEST_F(ServedPortTest, TimeOutsAndFlagsAreKeptPerFile)
{
    const FileHandle file = port.open();
    ASSERT_EQ(ask(file, PPCLAIM).error, 0);
    constexpr unsigned int kGetTime = _IOR(PP_IOCTL, _IOC_NR(PPGETTIME), std::int64_t[2]);
    constexpr unsigned int kSetTime = _IOW(PP_IOCTL, _IOC_NR(PPSETTIME), std::int64_t[2]);
    constexpr unsigned int kSetTime32 = _IOW(PP_IOCTL, _IOC_NR(PPSETTIME), std::int32_t[2]);
    EXPECT_EQ((value_of<std::array<std::int64_t, 2>>(ask(file, kGetTime))), (std::array<std::int64_t, 2>{5, 0}));
    EXPECT_EQ(ask(file, kSetTime, bytes(std::array<std::int64_t, 2>{0, 0})).error, EINVAL);
    EXPECT_EQ(ask(file, kSetTime32, bytes(std::array<std::int32_t, 2>{1, 500})).error, 0);
    EXPECT_EQ((value_of<std::array<std::int64_t, 2>>(ask(file, kGetTime))), (std::array<std::int64_t, 2>{1, 500}));
    ASSERT_EQ(ask(file, PPSETFLAGS, bytes(0xFF)).error, 0);
    EXPECT_EQ(value_of<int>(ask(file, PPGETFLAGS)), PP_FLAGMASK);
    EXPECT_EQ(value_of<int>(ask(file, PPCLRIRQ)), 0) << "no interrupt is ever counted";
}

TEST_F(ServedPortTest, TheBenchsClockIsAtLeastTheHostsAndAtLeastTheAccessTime)
{
    const FileHandle file = port.open();
    ASSERT_EQ(ask(file, PPCLAIM).error, 0);
    const std::uint64_t access_ns = bench.config().access_ns;

    // The host stands still: each access takes the access time (the claim
    // wrote the control lines).
    for (int i = 0; i < 10; ++i) byte_of(file, PPRSTATUS);
    EXPECT_EQ(bench.now_ns(), 11 * access_ns);

    // The host's clock moves 5 ms on between two accesses: the bench's
    // catches up, then the access takes its time.
    host.now_ns += 5 * kMs;
    byte_of(file, PPRSTATUS);
    EXPECT_EQ(bench.now_ns(), 5 * kMs + access_ns);
}

}  // namespace
}  // namespace lptbus::tool::serve
