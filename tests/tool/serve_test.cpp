// `lptbus serve` end to end: the tool serves a bench as a port file through
// FUSE, and the tool and the library reach it through the kernel's ioctl
// path, as they reach /dev/parportN. Where FUSE is missing (no /dev/fuse,
// mounting not permitted) each test says so and skips.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lptbus.h"
#include "serve/mount_point.h"
#include "tool_runner.h"

namespace lptbus::tool::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kAnswers = " answers as a parallel port";
// How long a server may take to mount, and to end after a signal: a bound
// for a broken one, never a timing goal.
constexpr auto kServerBound = std::chrono::seconds(20);
constexpr auto kPollPeriod = std::chrono::milliseconds(10);
// The delay `timing --find` gives for standard mode at the bench's access time.
constexpr const char* kStandardModeDelay = "4";
constexpr int kEeprom = 0x50;

std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Why this machine cannot serve a port file, or nothing.
std::optional<std::string> fuse_missing()
{
    if (access("/dev/fuse", F_OK) != 0) return "no /dev/fuse here (the fuse module, or a container's device)";
    return std::nullopt;
}

// A folder of the test's own, removed with what is in it.
class Folder {
public:
    Folder()
    {
        std::string name = (fs::temp_directory_path() / "lptbus-serve-test-XXXXXX").string();
        if (mkdtemp(name.data()) != nullptr) path_ = name;
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

struct Stopped {
    int status = -1;  // exit status; -1 when a signal ended it
    std::string err;
};

// `lptbus serve OPTIONS PATH` in the background, its standard error in a
// file; started() waits for the line that says the file answers.
class Server {
public:
    Server(const std::vector<std::string>& options, std::string path, std::string err_file)
        : path_(std::move(path)), err_file_(std::move(err_file))
    {
        std::vector<std::string> words = {LPTBUS_TOOL, "serve"};
        words.insert(words.end(), options.begin(), options.end());
        words.push_back(path_);
        pid_ = fork();
        if (pid_ == 0) {
            const int err = open(err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int nothing = open("/dev/null", O_RDWR);
            dup2(nothing, STDIN_FILENO);
            dup2(nothing, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Server()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        // A server killed on purpose leaves its mount.
        if (!serve::mounted_type(path_).empty()) umount2(path_.c_str(), MNT_DETACH);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // True once the file answers; false when the server ended first.
    bool started()
    {
        const auto give_up = std::chrono::steady_clock::now() + kServerBound;
        while (std::chrono::steady_clock::now() < give_up) {
            if (read_whole(err_file_).find(kAnswers) != std::string::npos) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                exited_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return false;
            }
            std::this_thread::sleep_for(kPollPeriod);
        }
        return false;
    }

    Stopped stop(int signal = SIGTERM)
    {
        Stopped stopped;
        if (pid_ > 0) {
            kill(pid_, signal);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
            stopped.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else {
            stopped.status = exited_;
        }
        stopped.err = read_whole(err_file_);
        return stopped;
    }

    void kill_now()
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    std::string err() const { return read_whole(err_file_); }

private:
    std::string path_;
    std::string err_file_;
    pid_t pid_ = -1;
    int exited_ = -1;
};

// A served bench in a folder of its own; skips the test where it cannot be.
class ServeTest : public ::testing::Test {
protected:
    Folder folder;
    std::string port = folder.file("lpt.port");

    // Starts a server, or skips with why not.
    std::unique_ptr<Server> serve(const std::vector<std::string>& options, const std::string& name = "serve.err")
    {
        auto server = std::make_unique<Server>(options, port, folder.file(name));
        if (!server->started()) {
            const Stopped stopped = server->stop();
            if (stopped.err.find("not permitted") != std::string::npos) {
                skip("this machine does not let the test mount: " + stopped.err);
            } else {
                ADD_FAILURE() << "lptbus serve did not answer:\n" << stopped.err;
            }
            return nullptr;
        }
        return server;
    }

    static void skip(const std::string& why) { GTEST_SKIP() << why; }

    void SetUp() override
    {
        if (const auto missing = fuse_missing()) GTEST_SKIP() << *missing;
    }

    ToolRun through_port(std::vector<std::string> words)
    {
        words.insert(words.begin(), {"--io", "ppdev:" + port});
        return run_tool(words);
    }

    void expect_nothing_left() const
    {
        EXPECT_EQ(serve::mounted_type(port), "") << port << " is still mounted";
        EXPECT_FALSE(fs::exists(port)) << "the port file the server made is still there";
    }
};

struct Step {
    const char* name;
    std::vector<std::string> words;
    int status;
    const char* says;  // in its standard output
};

// The tool through the kernel's ioctls to the served bench, in order, at the
// delay timing --find gives for standard mode.
const std::vector<Step> kToolSteps = {
    {"detect", {"detect"}, 0, "0x38       0  yes"},
    {"lcd_init", {"lcd", "init"}, 0, ""},
    {"lcd_print", {"lcd", "print", "25°C →"}, 0, ""},
    {"eeprom_write", {"transfer", "w4@0x50", "0x10", "0x32", "0x35", "0x43"}, 0, ""},
    // The display read takes far longer than the EEPROM's 5 ms write cycle.
    {"lcd_read", {"lcd", "read"}, 0, "\"25°C →"},
    {"eeprom_read", {"transfer", "w1@0x50", "0x10", "r3"}, 0, "0x32 0x35 0x43"},
    // The streamed driver waits as the datasheet says, by the clock.
    {"lcd_print_stream", {"lcd", "print", "--stream", "--at", "1,0", "by the clock"}, 0, ""},
    {"lcd_read_row_1", {"lcd", "read", "0x40"}, 0, "\"by the clock"},
    {"scan", {"scan"}, 0, "50: 50 --"},
};

TEST_F(ServeTest, TheToolDrivesTheServedBenchThroughPpdev)
{
    auto server = serve({"--device", "eeprom24c02@0x50"});
    if (!server) return;
    EXPECT_EQ(serve::mounted_type(port), "fuse.lptbus-port");
    for (const Step& step : kToolSteps) {
        std::vector<std::string> words = {"--delay", kStandardModeDelay};
        words.insert(words.end(), step.words.begin(), step.words.end());
        const ToolRun run = through_port(words);
        EXPECT_EQ(run.status, step.status) << step.name << ":\n" << run.err;
        EXPECT_THAT(run.out, HasSubstr(step.says)) << step.name;
    }
    const ToolRun scan = through_port({"scan"});
    EXPECT_THAT(scan.out, HasSubstr("30: -- -- -- -- -- -- -- -- 38 --"));

    const Stopped stopped = server->stop();
    EXPECT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_THAT(stopped.err, HasSubstr("|25°C →          |\n|by the clock    |"));
    EXPECT_THAT(stopped.err, HasSubstr("standard mode met"));
    EXPECT_THAT(stopped.err, HasSubstr("display datasheet limits: met"));
    EXPECT_THAT(stopped.err, HasSubstr("no device answered at: 0x08(W) 0x09(W)")) << "scan's probes reached it";
    expect_nothing_left();
}

TEST_F(ServeTest, TheLibraryOpensTheServedFileAsAPpdevDevice)
{
    auto server = serve({"--device", "eeprom24c02@0x50"});
    if (!server) return;
    ASSERT_EQ(lptbus_open_ppdev(0x378, port.c_str()), LPTBUS_OK) << lptbus_port_error();
    EXPECT_EQ(init_iic(0), 0x378);
    lcd_init();
    lcd_write_str("Hello, kernel");  // each character after the busy flag
    EXPECT_EQ(lcd_get_adress(), 13);

    // The write cycle is polled for, in the host's time.
    const std::array<unsigned char, 4> page = {0x00, 'l', 'p', 't'};
    ASSERT_EQ(lptbus_i2c_write(kEeprom, page.data(), static_cast<int>(page.size())), LPTBUS_OK);
    unsigned char word = 0x00;
    std::array<unsigned char, 3> back{};
    std::array<lptbus_i2c_msg, 2> read_back = {{
        {kEeprom, 0, 1, &word},
        {kEeprom, LPTBUS_I2C_READ, static_cast<unsigned short>(back.size()), back.data()},
    }};
    EXPECT_EQ(lptbus_i2c_transfer_polled(read_back.data(), 2, nullptr, LPTBUS_I2C_POLL_MS), LPTBUS_OK);
    EXPECT_EQ(back, (std::array<unsigned char, 3>{'l', 'p', 't'}));
    deinit_iic();
    lptbus_close_port();

    const Stopped stopped = server->stop();
    EXPECT_EQ(stopped.status, 0);
    EXPECT_THAT(stopped.err, HasSubstr("|Hello, kernel   |"));
    expect_nothing_left();
}

TEST_F(ServeTest, AFileThatHoldsThePortKeepsOthersOut)
{
    auto server = serve({});
    if (!server) return;
    const int holder = open(port.c_str(), O_RDWR);
    ASSERT_GE(holder, 0) << std::strerror(errno);
    ASSERT_EQ(ioctl(holder, PPEXCL), 0);
    ASSERT_EQ(ioctl(holder, PPCLAIM), 0);
    const ToolRun kept_out = through_port({"detect"});
    EXPECT_EQ(kept_out.status, 2);
    EXPECT_THAT(kept_out.err, HasSubstr("is busy"));
    close(holder);  // the claim goes with the file
    const ToolRun after = through_port({"detect"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(server->stop().status, 0);
}

struct KernelAnswer {
    const char* name;
    unsigned long request;
    bool claimed;
    int error;  // errno, or 0
};

// What the kernel hands back from the server, errno for errno.
const std::vector<KernelAnswer> kKernelAnswers = {
    {"status_before_the_claim", PPRSTATUS, false, EINVAL},
    {"modes_before_the_claim", PPGETMODES, false, 0},
    {"status", PPRSTATUS, true, 0},
    {"another_driver's_request", _IOR('x', 1, int), true, ENOTTY},
    {"release", PPRELEASE, true, 0},
};

TEST_F(ServeTest, TheKernelCarriesEachAnswerAndItsErrno)
{
    auto server = serve({});
    if (!server) return;
    for (const KernelAnswer& answer : kKernelAnswers) {
        const int file = open(port.c_str(), O_RDWR);
        ASSERT_GE(file, 0);
        if (answer.claimed) {
            ASSERT_EQ(ioctl(file, PPCLAIM), 0) << answer.name;
        }
        int value = 0;
        const int result = ioctl(file, answer.request, &value);
        EXPECT_EQ(result == 0 ? 0 : errno, answer.error) << answer.name;
        close(file);
    }
    const int file = open(port.c_str(), O_RDWR);
    unsigned int modes = 0;
    ASSERT_EQ(ioctl(file, PPGETMODES, &modes), 0);
    EXPECT_EQ(modes, static_cast<unsigned int>(PARPORT_MODE_PCSPP | PARPORT_MODE_TRISTATE | PARPORT_MODE_SAFEININT));
    ASSERT_EQ(ioctl(file, PPCLAIM), 0);
    int epp = IEEE1284_MODE_EPP;
    EXPECT_EQ(ioctl(file, PPNEGOT, &epp), -1);
    EXPECT_EQ(errno, EIO);
    unsigned char byte = 0;
    EXPECT_EQ(read(file, &byte, 1), -1) << "no IEEE 1284 transfer";
    EXPECT_EQ(errno, EIO);
    close(file);
    EXPECT_EQ(server->stop().status, 0);
}

struct StopSignal {
    const char* name;
    int signal;
};

TEST_F(ServeTest, EachStopSignalUnmountsAndReports)
{
    for (const StopSignal& stop : {StopSignal{"SIGTERM", SIGTERM}, StopSignal{"SIGINT", SIGINT},
                                   StopSignal{"SIGHUP", SIGHUP}}) {
        auto server = serve({}, std::string("serve-") + stop.name + ".err");
        if (!server) return;
        const Stopped stopped = server->stop(stop.signal);
        EXPECT_EQ(stopped.status, 0) << stop.name;
        EXPECT_THAT(stopped.err, HasSubstr("nothing that looks like a fault of the program")) << stop.name;
        expect_nothing_left();
    }
}

TEST_F(ServeTest, TheOutputsOfSimComeFromServeToo)
{
    const std::string svg = folder.file("display.svg");
    const std::string trace = folder.file("bus.vcd");
    auto server = serve({"--report", "json", "--svg", svg, "--trace", trace});
    if (!server) return;
    EXPECT_EQ(through_port({"detect"}).status, 0);
    const Stopped stopped = server->stop();
    EXPECT_EQ(stopped.status, 0);
    EXPECT_THAT(stopped.err, HasSubstr("{\"picture\": "));
    EXPECT_THAT(read_whole(svg), HasSubstr("<svg"));
    EXPECT_THAT(read_whole(trace), HasSubstr("$timescale"));
}

struct ServedFault {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> words;
    int status;
    const char* named;  // on standard error
};

// Faults of the bench, seen through the kernel as in-process (the fault
// matrix of the --sim bench has them all).
const std::vector<ServedFault> kServedFaults = {
    {"no_adapter", {"--no-adapter"}, {"detect"}, 2, "no adapter answered"},
    {"sda_stuck_low", {"--sda-stuck-low"}, {"detect"}, 2, "SDA reads low"},
    {"expander_absent", {"--absent", "0"}, {"get", "0"}, 1, "no expander answered at sub-address 0"},
    {"expander_nacks_data", {"--nack-data", "0"}, {"set", "0", "0xFF"}, 1, "not acknowledge"},
    {"display_busy", {"--display-busy"}, {"lcd", "clear"}, 1, "the display stayed busy"},
};

TEST_F(ServeTest, BenchFaultsAreNamedThroughTheKernel)
{
    for (const ServedFault& fault : kServedFaults) {
        auto server = serve(fault.options, std::string("serve-") + fault.name + ".err");
        if (!server) return;
        const ToolRun run = through_port(fault.words);
        EXPECT_EQ(run.status, fault.status) << fault.name << ":\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr(fault.named)) << fault.name;
        EXPECT_EQ(server->stop().status, 0) << fault.name;
    }
}

TEST_F(ServeTest, APathAServerStillHoldsOrAKilledOneLeftIsRefused)
{
    auto first = serve({});
    if (!first) return;
    const ToolRun second = run_tool({"serve", port});
    EXPECT_EQ(second.status, 2);
    EXPECT_THAT(second.err, HasSubstr("has a file system mounted on it already (fuse.lptbus-port"));

    first->kill_now();
    const ToolRun after_kill = run_tool({"serve", port});
    EXPECT_EQ(after_kill.status, 2);
    EXPECT_THAT(after_kill.err, HasSubstr("still mounted by a server that has gone"));
    EXPECT_THAT(after_kill.err, HasSubstr("fusermount3 -u " + port));
}

// What serve refuses to mount over, before it mounts anything.
TEST_F(ServeTest, WhatCannotBeThePortFileIsRefused)
{
    const std::string directory = folder.file("folder");
    fs::create_directory(directory);
    const std::string full = folder.file("notes.txt");
    std::ofstream(full) << "keep me";
    const std::vector<std::pair<std::string, std::string>> refusals = {
        {directory, "is a directory"},
        {full, "holds 7 bytes, which the port would hide"},
        {"/dev/null", "is a device"},
        {folder.file("no/such/folder/port"), "cannot create"},
    };
    for (const auto& [path, says] : refusals) {
        const ToolRun run = run_tool({"serve", path});
        EXPECT_EQ(run.status, 2) << path;
        EXPECT_THAT(run.err, HasSubstr(says)) << path;
        EXPECT_EQ(serve::mounted_type(path), "") << path;
    }
    EXPECT_EQ(read_whole(full), "keep me");
}

// Mounting refused: a user who may not write the file gets fusermount3's
// refusal, and nothing is left behind.
TEST_F(ServeTest, MountingThatIsNotPermittedIsSaidSo)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to be another user";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv (util-linux) to be another user";
    const std::vector<std::string> as_nobody = {"--reuid=65534", "--regid=65534", "--clear-groups", LPTBUS_TOOL};
    // A build in a folder that only its owner may enter (mktemp -d makes
    // one) cannot be run by another user at all.
    std::vector<std::string> version = as_nobody;
    version.push_back("--version");
    if (const ToolRun tried = lptbus::test::run_program("/usr/bin/setpriv", version); tried.status != 0) {
        GTEST_SKIP() << "another user cannot run the tool from this build folder: " << tried.err;
    }
    std::ofstream(port).flush();
    chmod(port.c_str(), 0644);
    chmod(fs::path(port).parent_path().c_str(), 0755);
    std::vector<std::string> serve = as_nobody;
    serve.insert(serve.end(), {"serve", port});
    const ToolRun run = lptbus::test::run_program("/usr/bin/setpriv", serve);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr("cannot mount the port file over " + port));
    EXPECT_THAT(run.err, HasSubstr("mounting is not permitted here"));
    EXPECT_EQ(serve::mounted_type(port), "");
    EXPECT_TRUE(fs::exists(port)) << "a file that was there stays";
}

// Without /dev/fuse (hidden here in a mount namespace of the server's own)
// serve says what is missing, and makes nothing.
TEST_F(ServeTest, WithoutDevFuseItSaysWhatIsMissing)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root, for a mount namespace";
    if (access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "no unshare (util-linux)";
    const std::string hide_dev = "mount -t tmpfs none /dev && exec \"$0\" serve \"$1\"";
    const ToolRun run = lptbus::test::run_program(
        "/usr/bin/unshare", {"--mount", "--propagation", "private", "/bin/sh", "-c", hide_dev, LPTBUS_TOOL, port});
    if (run.err.find("unshare:") != std::string::npos) GTEST_SKIP() << "no mount namespace here: " << run.err;
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr("there is no /dev/fuse: load the kernel's fuse module"));
    EXPECT_FALSE(fs::exists(port)) << "the port file was made and left";
}

}  // namespace
}  // namespace lptbus::tool::test
