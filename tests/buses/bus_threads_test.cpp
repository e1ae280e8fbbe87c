// Threads on buses: each bus has a lock of its own, and every call holds it
// for all of its port accesses. Two threads on one bus take turns, call by
// call, and no byte of one lands in the other's transaction; two threads on
// two buses never wait for each other; a bus closed under a thread that uses
// it answers that thread LPTBUS_ERROR_NOT_OPEN. Built with ThreadSanitizer
// too (the sanitize preset), which must find nothing.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lptbus.h"
#include "sim/bench.h"
#include "sim/options/bench_options.h"

namespace {

namespace sim = lptbus::sim;

using namespace std::chrono_literals;

constexpr int kWrites = 200;  // per thread
constexpr std::uint8_t kFirstExpander = 0x38;
constexpr std::uint8_t kSecondExpander = 0x39;

// A bench as the tool's options describe it.
sim::Bench make_bench(const char *options = "--expanders 0,1")
{
    const sim::BenchOptions parsed = sim::parse_bench_options(options);
    EXPECT_EQ(parsed.error, "");
    return sim::Bench(parsed.config);
}

// A bench's port services that pause every few accesses, as a thread on a
// busy machine is paused: without the bus's lock another thread's accesses
// would come in between. The pause gives up the processor and then spins a
// little (a sleep would last a whole timer tick on some systems).
class Pausing {
public:
    explicit Pausing(sim::Bench &bench) : bench_(bench) {}

    lptbus_platform platform() const
    {
        lptbus_platform services = bench_.platform();
        services.context = const_cast<Pausing *>(this);
        services.port_read = [](void *self, int address) {
            auto &pausing = *static_cast<Pausing *>(self);
            pausing.pause_now_and_then();
            return pausing.bench_.port_read(address);
        };
        services.port_write = [](void *self, int address, int value) {
            auto &pausing = *static_cast<Pausing *>(self);
            pausing.pause_now_and_then();
            pausing.bench_.port_write(address, value);
        };
        services.sleep_ms = [](void *self, int milliseconds) { static_cast<Pausing *>(self)->bench_.sleep_ms(milliseconds); };
        services.console_write = [](void *self, const char *text) {
            static_cast<Pausing *>(self)->bench_.console_write(text);
        };
        return services;
    }
    sim::Bench &bench() const { return bench_; }

private:
    static constexpr unsigned kAccessesBetweenPauses = 30;

    void pause_now_and_then()
    {
        if (accesses_.fetch_add(1, std::memory_order_relaxed) % kAccessesBetweenPauses != 0) return;
        std::this_thread::yield();
        const auto until = std::chrono::steady_clock::now() + 20us;
        while (std::chrono::steady_clock::now() < until) {
        }
    }

    sim::Bench &bench_;
    std::atomic<unsigned> accesses_ = 0;
};

// A bus of its own on a bench, closed when it goes.
class OwnBus {
public:
    explicit OwnBus(sim::Bench &bench) : OwnBus(bench.platform(), &bench) {}
    explicit OwnBus(const Pausing &pausing) : OwnBus(pausing.platform(), &pausing.bench()) {}
    OwnBus(const lptbus_platform &services, sim::Bench *clock)
    {
        EXPECT_EQ(lptbus_bus_open_platform(&services, sim::Bench::clock_ns, clock, 0, &bus_), LPTBUS_OK)
            << lptbus_bus_open_error();
    }
    ~OwnBus() { lptbus_bus_close(bus_); }
    OwnBus(const OwnBus &) = delete;
    OwnBus &operator=(const OwnBus &) = delete;

    lptbus_bus handle() const { return bus_; }

private:
    lptbus_bus bus_ = LPTBUS_DEFAULT_BUS;
};

// Lets the threads of a test go together, once all are ready.
class StartLine {
public:
    explicit StartLine(int threads) : waiting_(threads) {}
    void wait()
    {
        std::unique_lock lock(mutex_);
        if (--waiting_ == 0) all_ready_.notify_all();
        all_ready_.wait(lock, [this] { return waiting_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable all_ready_;
    int waiting_;
};

// The byte a thread writes the n-th time: the thread's mark in the high half.
int byte_of(int thread, int n)
{
    return (thread << 6) | (n & 0x3F);
}

std::vector<std::uint8_t> bytes_of(int thread)
{
    std::vector<std::uint8_t> bytes;
    for (int n = 0; n < kWrites; ++n) bytes.push_back(static_cast<std::uint8_t>(byte_of(thread, n)));
    return bytes;
}

// Every transaction the bench saw is a whole expander write: "S 0x38 W A |
// xx A | P", with nothing of another in between.
void expect_whole_writes(const sim::Bench &bench, int count)
{
    std::istringstream lines(bench.bus().text());
    std::string line;
    int seen = 0;
    while (std::getline(lines, line)) {
        ++seen;
        const bool whole = line.size() == 21 && (line.starts_with("S 0x38 W A | ") || line.starts_with("S 0x39 W A | ")) &&
                           line.ends_with(" A | P");
        EXPECT_TRUE(whole) << line;
    }
    EXPECT_EQ(seen, count);
}

TEST(BusThreads, TwoThreadsOnOneBusNeverGarbleAByte)
{
    sim::Bench bench = make_bench();
    bench.bus().capture_all(true);
    const Pausing pausing(bench);
    const OwnBus bus(pausing);
    std::atomic<int> failures = 0;
    StartLine start(2);
    auto writer = [&](int thread, int address) {
        start.wait();
        for (int n = 0; n < kWrites; ++n) {
            if (lptbus_bus_expander_write(bus.handle(), address, byte_of(thread, n)) != LPTBUS_OK) ++failures;
        }
    };
    std::thread first(writer, 1, kFirstExpander);
    std::thread second(writer, 2, kSecondExpander);
    first.join();
    second.join();

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(bench.bus().data_written(0x70), bytes_of(1)) << "the expander at 0x38 received thread 1's bytes";
    EXPECT_EQ(bench.bus().data_written(0x72), bytes_of(2)) << "the expander at 0x39 received thread 2's bytes";
    expect_whole_writes(bench, 2 * kWrites);
}

TEST(BusThreads, TwoThreadsOnOneBusShareItsDisplayOperationByOperation)
{
    sim::Bench bench = make_bench("--lcd 0x27:backpack");
    const Pausing pausing(bench);
    const OwnBus bus(pausing);
    lptbus_lcd_pins pins{};
    ASSERT_EQ(lptbus_lcd_wiring(LPTBUS_LCD_BACKPACK, &pins), LPTBUS_OK);
    lptbus_lcd lcd{};
    ASSERT_EQ(lptbus_lcd_setup(&lcd, 0x27, &pins, 16, 2), LPTBUS_OK);
    ASSERT_EQ(lptbus_bus_lcd_init(bus.handle(), &lcd), LPTBUS_OK);

    // Each print_at moves the cursor and writes in one transaction: a row
    // never gets the other thread's letters.
    std::atomic<int> failures = 0;
    StartLine start(2);
    auto printer = [&](int row, const char *text) {
        start.wait();
        for (int n = 0; n < 30; ++n) {
            if (lptbus_bus_lcd_print_at(bus.handle(), &lcd, row, 0, text) != LPTBUS_OK) ++failures;
        }
    };
    std::thread first(printer, 0, "first thread");
    std::thread second(printer, 1, "second thread");
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(bench.picture().starts_with("+----------------+\n|first thread    |\n|second thread   |\n"))
        << bench.picture();
}

TEST(BusThreads, TwoBusesNeverWaitForEachOther)
{
    // The first bus's bench stops in the middle of a transaction until the
    // second bus has done all its writes: were the buses to share a lock,
    // the second could never finish.
    struct Gate {
        sim::Bench bench = make_bench();
        std::mutex mutex;
        std::condition_variable opened_cv;
        bool opened = false;
        bool stopped = false;
        bool hold = false;
    } gate;
    const lptbus_platform inner = gate.bench.platform();
    static Gate *the_gate = nullptr;
    the_gate = &gate;
    lptbus_platform gated = inner;
    gated.port_write = [](void *context, int address, int value) {
        Gate &g = *the_gate;
        if (g.hold) {
            std::unique_lock lock(g.mutex);
            g.stopped = true;
            g.opened_cv.notify_all();
            g.opened_cv.wait_for(lock, 10s, [&] { return g.opened; });
            g.hold = false;
        }
        g.bench.port_write(address, value);
        (void)context;
    };
    const OwnBus first(gated, &gate.bench);
    sim::Bench other = make_bench();
    const OwnBus second(other);

    gate.hold = true;
    std::thread held([&] { EXPECT_EQ(lptbus_bus_expander_write(first.handle(), kFirstExpander, 0x5A), LPTBUS_OK); });
    {
        std::unique_lock lock(gate.mutex);
        ASSERT_TRUE(gate.opened_cv.wait_for(lock, 10s, [&] { return gate.stopped; }));
    }
    const auto began = std::chrono::steady_clock::now();
    std::thread free_runner([&] {
        for (int n = 0; n < kWrites; ++n) {
            EXPECT_EQ(lptbus_bus_expander_write(second.handle(), kFirstExpander, byte_of(2, n)), LPTBUS_OK);
        }
    });
    free_runner.join();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s) << "the second bus waited for the first";
    {
        const std::lock_guard lock(gate.mutex);
        gate.opened = true;
    }
    gate.opened_cv.notify_all();
    held.join();
    EXPECT_EQ(other.bus().data_written(0x70).size(), static_cast<std::size_t>(kWrites));
    EXPECT_EQ(gate.bench.bus().data_written(0x70), std::vector<std::uint8_t>{0x5A});
}

TEST(BusThreads, TwoBusesOnTwoBenchesShareNothing)
{
    sim::Bench first_bench = make_bench();
    sim::Bench second_bench = make_bench();
    first_bench.bus().capture_all(true);
    second_bench.bus().capture_all(true);
    const OwnBus first(first_bench);
    const OwnBus second(second_bench);
    std::atomic<int> failures = 0;
    StartLine start(2);
    auto writer = [&](lptbus_bus bus, int thread) {
        start.wait();
        // Settings too are the bus's own.
        if (lptbus_bus_set_clock_stretching(bus, thread == 1 ? 0 : 1) != LPTBUS_OK) ++failures;
        for (int n = 0; n < kWrites; ++n) {
            if (lptbus_bus_expander_write(bus, kFirstExpander, byte_of(thread, n)) != LPTBUS_OK) ++failures;
            if (lptbus_bus_clock_stretching(bus) != (thread == 1 ? 0 : 1)) ++failures;
        }
    };
    std::thread one(writer, first.handle(), 1);
    std::thread two(writer, second.handle(), 2);
    one.join();
    two.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(first_bench.bus().data_written(0x70), bytes_of(1));
    EXPECT_EQ(second_bench.bus().data_written(0x70), bytes_of(2));
    expect_whole_writes(first_bench, kWrites);
    expect_whole_writes(second_bench, kWrites);
}

TEST(BusThreads, ABusClosedUnderAThreadAnswersItNotOpen)
{
    sim::Bench bench = make_bench();
    lptbus_bus bus = LPTBUS_DEFAULT_BUS;
    ASSERT_EQ(lptbus_bus_open_platform(&bench.platform(), sim::Bench::clock_ns, &bench, 0, &bus), LPTBUS_OK);
    std::atomic<int> done = 0;
    std::atomic<int> last = LPTBUS_OK;
    std::thread user([&] {
        int result = LPTBUS_OK;
        for (int n = 0; result == LPTBUS_OK; ++n) {
            result = lptbus_bus_expander_write(bus, kFirstExpander, n & 0xFF);
            if (result == LPTBUS_OK) ++done;
        }
        last = result;
        // Every call on it from now on, whatever it is.
        lptbus_lcd lcd{};
        EXPECT_EQ(lptbus_bus_lcd_clear(bus, &lcd), LPTBUS_ERROR_NOT_OPEN);
        EXPECT_EQ(lptbus_bus_scan(bus, 0x08, 0x77, nullptr, 0), LPTBUS_ERROR_NOT_OPEN);
    });
    while (done < 10) std::this_thread::yield();
    EXPECT_EQ(lptbus_bus_close(bus), LPTBUS_OK);
    const std::uint64_t accesses = bench.accesses();
    user.join();
    EXPECT_EQ(last, LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(bench.accesses(), accesses) << "no access after the close returned";
    EXPECT_FALSE(bench.bus().in_transaction()) << "the write in progress ended before the close";
}

TEST(BusThreads, ClassicCallsOnTheDefaultBusAreWholeEach)
{
    sim::Bench bench = make_bench();
    bench.bus().capture_all(true);
    const Pausing pausing(bench);
    const lptbus_platform services = pausing.platform();
    lptbus_platform before{};
    lptbus_get_platform(&before);
    lptbus_set_platform(&services);
    ASSERT_EQ(init_iic(1), 0x378);
    std::atomic<int> failures = 0;
    StartLine start(2);
    auto writer = [&](int thread, int sub_address) {
        start.wait();
        for (int n = 0; n < kWrites; ++n) {
            if (iic_tx_pcf8574(byte_of(thread, n), sub_address) != 1) ++failures;
        }
    };
    std::thread first(writer, 1, 0);
    std::thread second(writer, 2, 1);
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(bench.bus().data_written(0x70), bytes_of(1));
    EXPECT_EQ(bench.bus().data_written(0x72), bytes_of(2));
    expect_whole_writes(bench, 2 * kWrites);
    deinit_iic();
    lptbus_set_platform(&before);
}

TEST(BusThreads, TheDefaultBusAndABusOfTheHostsRunAtOnce)
{
    sim::Bench classic_bench = make_bench();
    sim::Bench own_bench = make_bench();
    classic_bench.install();
    ASSERT_EQ(init_iic(1), 0x378);
    const OwnBus own(own_bench);
    std::thread classic([] {
        lcd_init();
        for (int n = 0; n < 20; ++n) {
            lcd_instr(0x80);
            lcd_write_str("classic");
        }
    });
    std::thread streamed([&] {
        for (int n = 0; n < kWrites; ++n) {
            EXPECT_EQ(lptbus_bus_expander_write(own.handle(), kSecondExpander, byte_of(2, n)), LPTBUS_OK);
        }
    });
    classic.join();
    streamed.join();
    EXPECT_TRUE(classic_bench.picture().starts_with("+----------------+\n|classic         |\n")) << classic_bench.picture();
    EXPECT_EQ(own_bench.bus().data_written(0x72), bytes_of(2));
    EXPECT_TRUE(own_bench.bus().data_written(0x70).empty());
    deinit_iic();
    classic_bench.uninstall();
}

}  // namespace
