// Opening a port: what a failed open says and leaves behind (port services
// that refuse), the fall-back from ppdev to direct I/O only where ppdev has
// no port, a port that ppdev refuses never written, and what closing puts
// back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "bench_behind.h"
#include "fake_kernel.h"
#include "lptbus.h"
#include "lptbus.hpp"

namespace lptbus::test {
namespace {

using ::testing::HasSubstr;
using Calls = std::vector<std::string>;

constexpr int kLpt1 = 0x378;
constexpr int kLpt2 = 0x278;
constexpr int kLptMono = 0x3BC;
constexpr int kCardBase = 0xD010;
constexpr int kNothing = 0xFF;  // what an address with no port behind it reads

// Services a host had installed before it opened a port.
int host_read(void*, int)
{
    return 0x42;
}

void host_write(void*, int, int) {}

class HostServices {
public:
    HostServices()
    {
        const lptbus_platform mine = {this, host_read, host_write, nullptr, nullptr};
        lptbus_set_platform(&mine);
    }
    ~HostServices() { lptbus_set_platform(nullptr); }
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    bool installed() const
    {
        lptbus_platform now{};
        lptbus_get_platform(&now);
        return now.context == this && now.port_read == host_read && now.port_write == host_write;
    }
};

struct Refusal {
    const char* story;
    std::function<void(FakeKernel&)> machine;
    std::function<int()> open;
    int code;
    std::vector<const char*> message;
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.story;
}

class OpenRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(OpenRefusal, ReturnsItsCodeSaysWhatToDoAndLeavesPortServicesThatRefuse)
{
    const Refusal& r = GetParam();
    HostServices host;
    FakeKernel kernel;
    r.machine(kernel);

    EXPECT_EQ(r.open(), r.code);
    const std::string message = lptbus_port_error();
    for (const char* part : r.message) EXPECT_THAT(message, HasSubstr(part));
    EXPECT_EQ(kernel.open_devices(), 0);
    EXPECT_TRUE(kernel.granted().empty());

    // Nothing reaches a port now, the host's included, and no adapter answers.
    kernel.take();
    EXPECT_FALSE(host.installed());
    EXPECT_EQ(inp32(kLpt1), kNothing);
    out32(kLpt1, 0x00);
    EXPECT_EQ(init_iic(0), 0);
    EXPECT_EQ(kernel.take(), Calls{});
    EXPECT_STREQ(lptbus_port_name(), "");

    lptbus_close_port();
    EXPECT_TRUE(host.installed());
}

const auto kNoMachine = [](FakeKernel&) {};

// parport0 at 0x378, refusing with `error` when opened.
std::function<void(FakeKernel&)> device_refusing(int error)
{
    return [error](FakeKernel& kernel) {
        kernel.add_parport(0, kLpt1);
        kernel.open_errors["/dev/parport0"] = error;
    };
}

std::function<void(FakeKernel&)> claim_refused(int error)
{
    return [error](FakeKernel& kernel) {
        kernel.add_parport(0, kLpt1);
        kernel.claim_error = error;
    };
}

std::function<void(FakeKernel&)> ioperm_refusing(int base, int error)
{
    return [base, error](FakeKernel& kernel) { kernel.ioperm_errors[base] = error; };
}

int open_ppdev_378()
{
    return lptbus_open_ppdev(kLpt1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenRefusal,
    ::testing::Values(
        Refusal{"ppdev_kernel_lists_no_port", kNoMachine, open_ppdev_378, LPTBUS_ERROR_NO_DEVICE,
                {"no /dev/parportN at 0x378", "/proc/sys/dev/parport", "modprobe parport_pc"}},
        Refusal{"ppdev_only_a_card_elsewhere", [](FakeKernel& k) { k.add_parport(0, kCardBase); },
                [] { return lptbus_open_ppdev(0, nullptr); }, LPTBUS_ERROR_NO_DEVICE,
                {"no /dev/parportN at 0x378, 0x278 or 0x3BC", "parport0 at 0xD010", "name that port's device"}},
        Refusal{"ppdev_driver_not_loaded", device_refusing(ENOENT), open_ppdev_378, LPTBUS_ERROR_NO_DEVICE,
                {"/dev/parport0 does not exist: load the ppdev driver (sudo modprobe ppdev); the kernel lists "
                 "parport0 at 0x378"}},
        Refusal{"ppdev_named_device_missing_lists_the_kernels_ports",
                [](FakeKernel& k) {
                    k.add_parport(0, kLpt1);
                    k.add_parport(2, kCardBase);
                },
                [] { return lptbus_open_ppdev(0, "/dev/parport1"); }, LPTBUS_ERROR_NO_DEVICE,
                {"/dev/parport1 does not exist: the kernel's parallel ports are /dev/parport0 at 0x378, "
                 "/dev/parport2 at 0xD010"}},
        Refusal{"ppdev_named_device_and_no_port_at_all", kNoMachine,
                [] { return lptbus_open_ppdev(0, "/dev/parport1"); }, LPTBUS_ERROR_NO_DEVICE,
                {"/dev/parport1 does not exist: load the ppdev driver and a port's (sudo modprobe parport_pc ppdev)",
                 "the kernel lists no parallel port"}},
        Refusal{"ppdev_node_without_driver", device_refusing(ENXIO), open_ppdev_378, LPTBUS_ERROR_NO_DEVICE,
                {"/dev/parport0 has no driver behind it", "modprobe ppdev"}},
        Refusal{"ppdev_port_unplugged",
                [](FakeKernel& k) {
                    k.add_parport(0, kLpt1);
                    k.unplug(0);
                },
                [] { return lptbus_open_ppdev(0, "/dev/parport0"); }, LPTBUS_ERROR_NO_DEVICE,
                {"/dev/parport0 has no port behind it any more", "unplugged"}},
        Refusal{"ppdev_user_not_in_lp", device_refusing(EACCES), open_ppdev_378, LPTBUS_ERROR_PERMISSION,
                {"permission denied on /dev/parport0", "lp group", "udev rule"}},
        Refusal{"ppdev_other_open_failure", device_refusing(EIO), open_ppdev_378, LPTBUS_ERROR_SYSTEM,
                {"cannot open /dev/parport0: Input/output error"}},
        Refusal{"ppdev_port_held_by_lp", claim_refused(ENXIO), open_ppdev_378, LPTBUS_ERROR_BUSY,
                {"/dev/parport0 is busy", "printer driver lp", "rmmod lp"}},
        Refusal{"ppdev_named_device_is_no_parport", claim_refused(ENOTTY),
                [] { return lptbus_open_ppdev(kLpt1, "/dev/parport0"); }, LPTBUS_ERROR_NO_DEVICE,
                {"/dev/parport0 is not a parallel port device"}},
        Refusal{"direct_not_root", ioperm_refusing(kLpt1, EPERM), [] { return lptbus_open_direct(kLpt1); },
                LPTBUS_ERROR_PERMISSION, {"I/O ports 0x378-0x37A", "root or the CAP_SYS_RAWIO capability"}},
        Refusal{"direct_no_port_io", ioperm_refusing(kLpt1, ENOSYS), [] { return lptbus_open_direct(kLpt1); },
                LPTBUS_ERROR_NO_PORT_IO, {"answered ENOSYS", "no port I/O on this kernel or sandbox"}},
        Refusal{"direct_second_port_refused_first_given_back", ioperm_refusing(kLpt2, EPERM),
                [] { return lptbus_open_direct(0); }, LPTBUS_ERROR_PERMISSION, {"I/O ports 0x278-0x27A"}},
        Refusal{"direct_other_refusal", ioperm_refusing(kLptMono, EINVAL),
                [] { return lptbus_open_direct(kLptMono); }, LPTBUS_ERROR_SYSTEM,
                {"ioperm refused I/O ports 0x3BC-0x3BE: Invalid argument"}},
        Refusal{"ppdev_bad_base", kNoMachine, [] { return lptbus_open_ppdev(0x379, nullptr); },
                LPTBUS_ERROR_ARGUMENT, {"lptbus_open_ppdev: 0x379 is not a parallel port address"}},
        Refusal{"ppdev_empty_device_name", kNoMachine, [] { return lptbus_open_ppdev(0, ""); },
                LPTBUS_ERROR_ARGUMENT, {"lptbus_open_ppdev: the device's name is empty"}},
        Refusal{"direct_bad_base", kNoMachine, [] { return lptbus_open_direct(-1); }, LPTBUS_ERROR_ARGUMENT,
                {"lptbus_open_direct: 0xFFFFFFFF is not"}},
        Refusal{"port_bad_base", kNoMachine, [] { return lptbus_open_port(kCardBase); }, LPTBUS_ERROR_ARGUMENT,
                {"lptbus_open_port: 0xD010 is not", "use 0x378, 0x278 or 0x3BC, or 0"}},
        Refusal{"driver_dll_is_for_windows", kNoMachine, [] { return lptbus_open_driver_dll(0, "inpoutx64.dll"); },
                LPTBUS_ERROR_UNSUPPORTED, {"a port-driver DLL is a Windows way to the port", "ppdev or direct I/O"}},
        Refusal{"driver_dll_bad_base", kNoMachine, [] { return lptbus_open_driver_dll(0x37A, "inpoutx64.dll"); },
                LPTBUS_ERROR_ARGUMENT, {"lptbus_open_driver_dll: 0x37A is not a parallel port address"}},
        Refusal{"port_neither_way_names_both", ioperm_refusing(kLpt1, ENOSYS), [] { return lptbus_open_port(0); },
                LPTBUS_ERROR_NO_PORT_IO,
                {"ppdev: no /dev/parportN at 0x378, 0x278 or 0x3BC",
                 "; direct I/O: ioperm for I/O ports 0x378-0x37A answered ENOSYS"}},
        Refusal{"port_ppdev_refusal_is_final", device_refusing(EACCES), [] { return lptbus_open_port(kLpt1); },
                LPTBUS_ERROR_PERMISSION,
                {"ppdev: permission denied on /dev/parport0",
                 "; direct I/O: not tried, since ppdev has the port and refused it"}},
        Refusal{"port_held_says_busy", claim_refused(ENXIO), [] { return lptbus_open_port(0); }, LPTBUS_ERROR_BUSY,
                {"ppdev: /dev/parport0 is busy: another program or the printer driver lp holds the port",
                 "direct I/O: not tried"}}));

// A port that ppdev has but refuses belongs to someone else: neither a
// search nor a named port goes around ppdev to it, as root or not, and no
// register of it is read or written.
struct Holder {
    const char* story;
    std::function<void(FakeKernel&)> machine;
    int code;
};

void PrintTo(const Holder& holder, std::ostream* out)
{
    *out << holder.story;
}

class PortPpdevRefuses : public ::testing::TestWithParam<Holder> {};

TEST_P(PortPpdevRefuses, IsNeverTakenByDirectIoNorTouched)
{
    FakeKernel kernel;
    GetParam().machine(kernel);
    std::vector<int> touched;
    kernel.read_port = [&touched](int address) {
        touched.push_back(address);
        return kNothing;
    };
    kernel.write_port = [&touched](int address, int) { touched.push_back(address); };

    for (const int base : {0, kLpt1}) {
        EXPECT_EQ(lptbus_open_port(base), GetParam().code) << lptbus_port_error();
        EXPECT_THAT(lptbus_port_error(), HasSubstr("direct I/O: not tried"));
        EXPECT_EQ(init_iic(0), 0);
        EXPECT_EQ(init_iic(1), 0);
    }
    const Calls calls = kernel.take();
    const auto reaches_the_port = [](const std::string& call) {
        for (const char* access : {"ioperm", "inb", "outb", "PPR", "PPW", "PPDATADIR"}) {
            if (call.starts_with(access)) return true;
        }
        return false;
    };
    EXPECT_THAT(calls, ::testing::Not(::testing::Contains(::testing::Truly(reaches_the_port))));
    EXPECT_THAT(touched, ::testing::IsEmpty());
    EXPECT_TRUE(kernel.granted().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Holders, PortPpdevRefuses,
    ::testing::Values(Holder{"held_exclusively_or_lp_loaded", claim_refused(ENXIO), LPTBUS_ERROR_BUSY},
                      Holder{"claim_busy", claim_refused(EBUSY), LPTBUS_ERROR_BUSY},
                      Holder{"device_busy", device_refusing(EBUSY), LPTBUS_ERROR_BUSY},
                      Holder{"user_not_in_lp", device_refusing(EACCES), LPTBUS_ERROR_PERMISSION},
                      Holder{"device_not_permitted", device_refusing(EPERM), LPTBUS_ERROR_PERMISSION},
                      Holder{"other_open_failure", device_refusing(EIO), LPTBUS_ERROR_SYSTEM},
                      Holder{"other_claim_failure", claim_refused(EINTR), LPTBUS_ERROR_SYSTEM}));

// Where ppdev has no port, direct I/O is the way in.
struct Absence {
    const char* story;
    std::function<void(FakeKernel&)> machine;
};

void PrintTo(const Absence& absence, std::ostream* out)
{
    *out << absence.story;
}

class PortPpdevLacks : public ::testing::TestWithParam<Absence> {};

TEST_P(PortPpdevLacks, FallsBackToDirectIo)
{
    FakeKernel kernel;
    GetParam().machine(kernel);
    ASSERT_EQ(lptbus_open_port(kLpt1), LPTBUS_OK) << lptbus_port_error();
    const Calls calls = kernel.take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "ioperm 378 3 on");
    EXPECT_STREQ(lptbus_port_name(), "direct I/O at 0x378");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortPpdevLacks,
    ::testing::Values(Absence{"kernel_lists_no_port", kNoMachine},
                      Absence{"ppdev_driver_not_loaded", device_refusing(ENOENT)},
                      Absence{"node_without_driver", device_refusing(ENXIO)}));

TEST(OpenPort, FallsBackToDirectIoWhenTheKernelListsNoPort)
{
    FakeKernel kernel;
    ASSERT_EQ(lptbus_open_port(0), LPTBUS_OK) << lptbus_port_error();
    EXPECT_EQ(kernel.take(), (Calls{"ioperm 378 3 on", "ioperm 278 3 on", "ioperm 3BC 3 on"}));
    EXPECT_STREQ(lptbus_port_error(), "");
}

TEST(OpenPort, PrefersPpdev)
{
    FakeKernel kernel;
    kernel.add_parport(0, kLpt1);
    ASSERT_EQ(lptbus_open_port(kLpt1), LPTBUS_OK) << lptbus_port_error();
    EXPECT_EQ(kernel.take(), (Calls{"open /dev/parport0", "PPEXCL", "PPCLAIM"}));
}

TEST(OpenPort, AnOpenWhileAPortIsOpenClosesThatOneFirst)
{
    FakeKernel kernel;
    kernel.add_parport(0, kLpt1);
    ASSERT_EQ(lptbus_open_ppdev(kLpt1, nullptr), LPTBUS_OK);
    kernel.take();
    ASSERT_EQ(lptbus_open_direct(kLpt1), LPTBUS_OK);
    EXPECT_EQ(kernel.take(), (Calls{"PPRELEASE", "close", "ioperm 378 3 on"}));
}

TEST(OpenPort, ClosePutsBackWhatTheHostHadAndThenDoesNothing)
{
    HostServices host;
    FakeKernel kernel;
    kernel.add_parport(0, kLpt1);
    ASSERT_EQ(lptbus_open_port(kLpt1), LPTBUS_OK);
    EXPECT_FALSE(host.installed());
    lptbus_close_port();
    EXPECT_TRUE(host.installed());
    kernel.take();
    lptbus_close_port();
    EXPECT_EQ(kernel.take(), Calls{});
    EXPECT_TRUE(host.installed());
}

TEST(OpenPort, TheCppPortSaysWhyItHasNoPort)
{
    FakeKernel kernel;
    const auto port = Port::open_driver_dll("inpoutx64.dll");
    EXPECT_EQ(port.status().error(), Error::unsupported);
    EXPECT_THAT(lptbus_port_error(), HasSubstr("Windows"));
    EXPECT_EQ(kernel.take(), Calls{});
}

// The whole way from a host's one call to text on the display.
struct Way {
    const char* name;
    std::function<void(FakeKernel&)> machine;
};

void PrintTo(const Way& way, std::ostream* out)
{
    *out << way.name;
}

class ThroughTheWay : public ::testing::TestWithParam<Way> {};

TEST_P(ThroughTheWay, TheDisplayShowsWhatTheHostWrote)
{
    sim::Bench bench;
    bench.advance_ns(sim::Hd44780::kPowerOnNs);
    FakeKernel kernel;
    GetParam().machine(kernel);
    put_bench_behind(kernel, bench);

    ASSERT_EQ(lptbus_open_port(0), LPTBUS_OK) << lptbus_port_error();
    let_bench_hear_sleeps(bench);
    ASSERT_EQ(init_iic(0), kLpt1);
    lcd_init();
    lcd_write_str("Hello, world!");
    char text[17] = {};
    lcd_read_str(16, 0, text);
    EXPECT_STREQ(text, "Hello, world!   ");
    EXPECT_THAT(bench.picture(), HasSubstr("|Hello, world!   |"));
    deinit_iic();
    lptbus_close_port();
}

INSTANTIATE_TEST_SUITE_P(Ways, ThroughTheWay,
                         ::testing::Values(Way{"ppdev", [](FakeKernel& k) { k.add_parport(0, kLpt1); }},
                                           Way{"direct_io", kNoMachine}));

// After a failed open: what takes the refusing services' place.
TEST(AfterAFailedOpen, AHostOnTheBuiltInServicesGetsNoAdapterRatherThanACrash)
{
    lptbus_set_platform(nullptr);
    FakeKernel kernel;
    kernel.ioperm_errors[kLpt1] = ENOSYS;
    ASSERT_EQ(lptbus_open_port(0), LPTBUS_ERROR_NO_PORT_IO);
    // The built-in `in` at 0x378 would kill this process: nothing granted it.
    EXPECT_EQ(init_iic(0), 0);
    EXPECT_EQ(init_iic(1), 0);
    EXPECT_EQ(inp32(kLpt1), kNothing);
    out32(kLpt1 + 2, 0x04);
    lptbus_close_port();
}

TEST(AfterAFailedOpen, TheHostsOwnServicesTakeOverAndACloseLeavesThem)
{
    FakeKernel kernel;
    ASSERT_EQ(lptbus_open_ppdev(kLpt1, nullptr), LPTBUS_ERROR_NO_DEVICE);
    EXPECT_EQ(inp32(kLpt1), kNothing);
    HostServices host;
    EXPECT_EQ(inp32(kLpt1), 0x42);
    lptbus_close_port();
    EXPECT_TRUE(host.installed());
}

TEST(AfterAFailedOpen, ASuccessfulOpenTakesOverAndItsCloseGivesBackWhatTheHostHad)
{
    HostServices host;
    sim::Bench bench;
    FakeKernel kernel;
    put_bench_behind(kernel, bench);
    ASSERT_EQ(lptbus_open_ppdev(kLpt1, nullptr), LPTBUS_ERROR_NO_DEVICE);
    EXPECT_EQ(init_iic(1), 0);

    kernel.add_parport(0, kLpt1);
    ASSERT_EQ(lptbus_open_port(kLpt1), LPTBUS_OK) << lptbus_port_error();
    EXPECT_EQ(init_iic(1), kLpt1);
    lptbus_close_port();
    EXPECT_TRUE(host.installed());
}

// What lptbus_port_name says about the port open now.
TEST(PortName, NamesTheDeviceOrThePortsAndNothingOnceClosed)
{
    FakeKernel kernel;
    kernel.add_parport(0, kLpt2);
    kernel.add_parport(1, kCardBase);
    ASSERT_EQ(lptbus_open_ppdev(0, nullptr), LPTBUS_OK);
    EXPECT_STREQ(lptbus_port_name(), "/dev/parport0 at 0x278");
    ASSERT_EQ(lptbus_open_ppdev(0, "/dev/parport1"), LPTBUS_OK);
    EXPECT_STREQ(lptbus_port_name(), "/dev/parport1 at 0x378");
    ASSERT_EQ(lptbus_open_direct(0), LPTBUS_OK);
    EXPECT_STREQ(lptbus_port_name(), "direct I/O at 0x378, 0x278 and 0x3BC");
    lptbus_close_port();
    EXPECT_STREQ(lptbus_port_name(), "");
}

}  // namespace
}  // namespace lptbus::test
