// One run of the tool against one backend: the bench or port stays as it is
// from command to command (a `run` script shares it). The session opens the
// port on first use, keeps the trace file, and under -v prints what the bus
// saw after each command, under --stats what it cost (a `run` script: each
// of its lines).
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "bus/write_cycles.h"
#include "lptbus.h"
#include "options/global_options.h"
#include "options/lcd_choice.h"
#include "options/port_choice.h"
#include "output/bus_stats.h"
#include "session/answers.h"
#include "sim/config.h"
#include "sim/files/output_file.h"
#include "sim/trace/vcd_capture.h"

namespace lptbus::tool {

class Session {
public:
    Session(const GlobalOptions& options, std::unique_ptr<Backend> backend, std::ostream& out);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::ostream& out() { return out_; }
    const GlobalOptions& options() const { return options_; }
    const PortChoice& port_choice() const { return port_; }
    // The one port the backend reaches, when it reaches no other; else empty.
    std::string sole_port() const { return backend_->sole_port(); }
    sim::Geometry geometry() const { return geometry_; }
    const LcdChoice& lcd() const { return lcd_; }

    // The lptbus_lcd_ driver for the --lcd display, set up on first use,
    // with the port open.
    lptbus_lcd& display_driver();

    // The bench, or a setup error naming `what` needs it.
    sim::Bench& bench(std::string_view what);
    bool on_bench() const { return backend_->bench() != nullptr; }

    // init_iic on first use; the port's address. A setup error that says
    // why when no adapter answered.
    int open_port();
    // A command that ran init_iic itself tells the session what it found.
    void set_open_port(int address) { open_port_ = address; }

    // open_port, for a command that names its port by i2c-tools' bus number:
    // a setup error when the session drives another port (a script runs on
    // the one port it started on).
    int open_bus(const PortChoice& bus);

    // The devices that may still be in a write cycle, kept from command to
    // command: a script that writes an EEPROM and reads it at once waits.
    WriteCycles& write_cycles() { return write_cycles_; }

    // Tells what the command is about to do (`what`, a sentence), asks
    // "Continue? [y/N]" and returns true when the answer is yes; on any
    // other answer says that nothing was sent. A setup error when no answer
    // can come (end of input, or a script on standard input), naming
    // `command` and its -y.
    bool confirm(const std::string& command, const std::string& what);

    // Who answers confirm from now on (run's prompt, or nobody for a script
    // on standard input); nullptr puts standard input back.
    void set_answers(Answers* answers) { answers_ = answers != nullptr ? answers : &standard_input_; }

    // After a failure: what is wrong with the clock line, when something is:
    // held low by something else on the bus, or stretched longer than the
    // library waits. A look at the line and, when it is free, one clock pulse
    // with SDA released (no START or STOP) and at most raw::kStretchProbeReads
    // status reads; nothing with no port open.
    std::optional<std::string> clock_fault() const;

    // Something else (the delay finder) had the library on a bench of its
    // own: plug this backend back in and open the port afresh.
    void take_library_back();

    // Closes the trace file: a setup error with the system's reason when a
    // write to it failed. A session that ends without this closes it too,
    // and only reports such a failure on standard error.
    void finish();

    // A note on standard error after what the command printed so far, for
    // something that went through but not as the user may expect.
    void warn(const std::string& message);

    // Lines of the library's console text ("TimeOut busy") in this command
    // so far.
    std::uint64_t console_lines() const { return backend_->console().lines(); }
    // The command failed because the display never came out of busy: the
    // count of its busy polls is worth a line then, not otherwise.
    void note_display_stayed_busy() { backend_->console().note_stayed_busy(); }

    // Around each command: under -v, the transactions it made; under
    // --stats, its cost. Commands nest (a script's lines inside `run`): a
    // command that ran others leaves the telling to them.
    void begin_command();
    void end_command();

private:
    GlobalOptions options_;
    std::unique_ptr<Backend> backend_;
    std::ostream& out_;
    PortChoice port_;
    sim::Geometry geometry_;
    LcdChoice lcd_;
    lptbus_lcd driver_{};
    bool driver_set_up_ = false;
    int open_port_ = 0;
    WriteCycles write_cycles_;
    StandardInputAnswers standard_input_;
    Answers* answers_ = &standard_input_;
    std::unique_ptr<files::OutputFile> trace_file_;
    std::unique_ptr<sim::trace::VcdCapture> trace_;
    struct RunningCommand {
        BusTally start;
        bool ran_others = false;
    };
    std::vector<RunningCommand> running_;
};

}  // namespace lptbus::tool
