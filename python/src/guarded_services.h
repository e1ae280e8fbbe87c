// The platform services the library runs on while Python drives it: they
// pass every port access to the services underneath (the bench's or a real
// port's) and add what a Python host needs.
//   Ctrl-C   Every few milliseconds of bus work the main thread takes the
//            interpreter's lock and lets Python run its signal handlers. Once
//            one raises, the status register reads SCL and SDA released and
//            sleeps return at once: every wait ends, every byte is refused,
//            and the library's operation runs out in a few accesses.
//   console  The library's text is kept and written to sys.stdout when the
//            call returns.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "lptbus.h"

namespace lptbus::python {

class GuardedServices {
public:
    struct Outcome {
        std::string console;
        pybind11::object raised_type;  // set when a signal handler raised
        pybind11::object raised_value;
        pybind11::object raised_traceback;
    };

    // Marks one library call on the guarded bus: interruption and console
    // text start afresh and end up in the outcome. Runs with the bus's lock
    // held.
    class Call {
    public:
        Call(GuardedServices& services, Outcome& outcome);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        GuardedServices& services_;
    };

    // The services of a bus: the default bus's (instance()), or a bus of
    // its own (lptbus_bus), in front of whatever its port is.
    explicit GuardedServices(lptbus_bus bus = LPTBUS_DEFAULT_BUS);
    GuardedServices(const GuardedServices&) = delete;
    GuardedServices& operator=(const GuardedServices&) = delete;

    // The default bus's.
    static GuardedServices& instance();

    // Puts these services in front of `below` and installs them on the
    // default bus; unwrap() takes the latest away again and puts back what
    // was installed before the first wrap(). keep_console: also hand the
    // console text down (a bench records it; a real port's built-in service
    // would print it twice).
    void wrap(const lptbus_platform& below, bool keep_console);
    void unwrap();
    bool wrapping() const { return !below_.empty(); }

    // The same for a bus of its own, which is opened on what this returns:
    // these services in front of `below`, not installed anywhere.
    lptbus_platform in_front_of(const lptbus_platform& below, bool keep_console);
    // The bus they guard, once it is open: an interrupted call ends with its STOP.
    void set_bus(lptbus_bus bus) { bus_ = bus; }

    // The thread whose signals are checked (threading.main_thread().ident):
    // Python runs signal handlers only there.
    void set_main_thread(unsigned long ident) { main_thread_ = ident; }
    unsigned long main_thread() const { return main_thread_; }

private:
    struct Layer {
        lptbus_platform services;
        bool keep_console;
    };

    static int port_read(void* self, int address);
    static void port_write(void* self, int address, int value);
    static void sleep_ms(void* self, int milliseconds);
    static void console_write(void* self, const char* text);

    const lptbus_platform& below() const { return below_.back().services; }
    void check_signals();

    lptbus_bus bus_;
    lptbus_platform outside_{};  // installed before the first wrap()
    std::vector<Layer> below_;
    unsigned long main_thread_ = 0;
    bool interrupted_ = false;
    Outcome* outcome_ = nullptr;
    unsigned accesses_ = 0;
    std::chrono::steady_clock::time_point last_check_{};
};

}  // namespace lptbus::python
