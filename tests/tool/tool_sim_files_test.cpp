// The files a bench writes, through every door: `lptbus sim`, LPTBUS_BENCH
// set by hand, Python's Bench, and the tool's own --trace and --svg. One set
// of rules for all: nothing is renamed over a device or FIFO, a symbolic
// link is followed only with --force, a failed write is an error with the
// system's reason. And under sim, every refusal comes before the program
// starts.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_runner.h"

namespace lptbus::tool::test {
namespace {

namespace fs = std::filesystem;

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The env program sets each NAME=VALUE word in the environment and then runs the command after it,
// so the tests can hand LPTBUS_BENCH to an example program without touching this process's own
// environment.
constexpr const char* kEnv = "/usr/bin/env";
constexpr const char* kPython = PYTHON_PROGRAM;
#if defined(PYTHON_SKIP_REASON)
// When set, doors and cases that run Python are skipped with this reason; PYTHON_SKIP_REASON takes
// precedence over PACKAGE_SKIP_REASON when both are defined.
constexpr const char* kNoPythonPackage = PYTHON_SKIP_REASON;
#elif defined(PACKAGE_SKIP_REASON)
constexpr const char* kNoPythonPackage = PACKAGE_SKIP_REASON;
#else
constexpr const char* kNoPythonPackage = nullptr;
#endif

#if defined(SEGV_SKIP_REASON)
// When not null, the cases whose program ends with SEGV are skipped with this reason instead of
// being run.
constexpr const char* kNoOwnSegv = SEGV_SKIP_REASON;
#else
constexpr const char* kNoOwnSegv = nullptr;
#endif

// /dev/full's numbers: a character device that takes no write.
constexpr unsigned kMemoryMajor = 1;
constexpr unsigned kFullMinor = 7;
// Read and write for everyone, before the umask that mknod and mkfifo apply.
constexpr mode_t kNodeMode = 0666;

// A fresh folder of the test's scratch folder.
fs::path fresh_folder(const std::string& name)
{
    // Only the parent folder of the scratch file is used, so each test gets a subfolder named
    // after its case beside the other scratch files.
    const fs::path folder = fs::path(scratch_file(name + "-beside")).parent_path() / name;
    // Clearing what an earlier run left is needed: an old marker, a dot file or a second node
    // would make the checks on the folder's contents fail.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// ---- Refused before the program starts ---------------------------------------

// Words of the command line; "@" stands for a path the test makes: a folder,
// a symbolic link, a file in a missing folder.
struct Refusal {
    const char* name;
    std::vector<std::string> before_program;  // the tool's words up to "--"
    // A piece of the tool's standard error that must appear, matched as a substring rather than
    // the whole message.
    const char* said;
};

// Lets GoogleTest name a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class SimRefusal : public ::testing::TestWithParam<Refusal> {};

// Each refusal must exit with status 2 before the shell after "--" runs, and must leave the
// existing target file as it was.
TEST_P(SimRefusal, ComesBeforeTheProgramStarts)
{
    const Refusal& refusal = GetParam();
    const fs::path folder = fresh_folder(std::string("refusal-") + refusal.name);
    const fs::path marker = folder / "started";
    const fs::path target = folder / "target";
    const fs::path link = folder / "link";
    // The target holds a known text so the last check can prove that no refusal wrote over it.
    std::ofstream(target) << "old\n";
    // Every case gets a link, but only the cases that say "@link" point the tool at it.
    fs::create_symlink(target, link);
    std::vector<std::string> arguments;
    // Only the exact words "@folder" and "@link" are replaced; any other word, an empty one
    // included, is passed on unchanged.
    for (std::string word : refusal.before_program) {
        if (word == "@folder") word = folder.string();
        if (word == "@link") word = link.string();
        arguments.push_back(word);
    }
    // The program creates the marker as its first and only act, so a marker found afterwards means
    // the program was started despite the refusal.
    arguments.insert(arguments.end(), {"--", "/bin/sh", "-c", "touch " + marker.string()});

    const ToolRun run = run_tool(arguments);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr(refusal.said));
    EXPECT_FALSE(fs::exists(marker)) << "the program was started";
    EXPECT_EQ(read_file(target.string()), "old\n");
}

// Each case's name becomes its test name, so the names must stay unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Refusals, SimRefusal,
    ::testing::Values(
        // The program chooses its own port and delay.
        Refusal{"Io", {"--io", "ppdev", "sim"}, "--io does not go with sim: the program opens its own port"},
        Refusal{"DelayBefore", {"--delay", "3", "sim"}, "--delay does not go with sim: the program sets its own delay"},
        Refusal{"DelayAfter", {"sim", "--delay", "3"}, "--delay does not go with sim"},
        Refusal{"Port", {"sim", "--port", "0x278"}, "--port does not go with sim"},
        Refusal{"NoStretch", {"--no-stretch", "sim"}, "--no-stretch does not go with sim"},
        Refusal{"TraceBeforeSim", {"--trace", "@folder", "sim"}, "--trace does not go with sim: before sim it would"},
        // Files that cannot be written, with the system's reason.
        Refusal{"EmptyTrace", {"sim", "--trace", ""}, "the trace file needs a file name, not an empty one"},
        Refusal{"EmptySvg", {"sim", "--svg", ""}, "the picture needs a file name, not an empty one"},
        Refusal{"TraceInAMissingFolder", {"sim", "--trace", "/nonexistent/t.vcd"},
                "cannot write the trace file '/nonexistent/t.vcd': No such file or directory"},
        Refusal{"SvgInAMissingFolder", {"sim", "--svg", "/nonexistent/p.svg"},
                "cannot write the picture '/nonexistent/p.svg': No such file or directory"},
        Refusal{"SvgOnAFolder", {"sim", "--svg", "@folder"}, "': Is a directory"},
        Refusal{"TraceThroughALink", {"sim", "--trace", "@link"},
                "': it is a symbolic link, which is not followed without --force"},
        Refusal{"SvgThroughALink", {"sim", "--svg", "@link"},
                "': it is a symbolic link, which is not followed without --force"}),
    [](const auto& refusal) { return std::string(refusal.param.name); });

// ---- Written when the program has ended ---------------------------------------

struct Written {
    const char* name;
    std::vector<std::string> options;  // of the tool; "@" is the path through the link, or the target
    const char* ending;                // of sim_endings
    // For a program killed by a signal the expected status is 128 plus the signal number, for
    // example 128 + 9 = 137 for SIGKILL.
    int status;
    const char* target_starts;  // what the target holds afterwards
};

void PrintTo(const Written& written, std::ostream* out)
{
    *out << written.name;
}

class SimFileWritten : public ::testing::TestWithParam<Written> {};

TEST_P(SimFileWritten, FollowsTheToolsRulesAndLeavesNoTemporaryFile)
{
    const Written& written = GetParam();
    // Only the SEGV cases depend on kNoOwnSegv; the exit and KILL cases always run.
    if (std::string_view(written.ending) == "SEGV" && kNoOwnSegv != nullptr) GTEST_SKIP() << kNoOwnSegv;
    const fs::path folder = fresh_folder(std::string("written-") + written.name);
    const fs::path target = folder / "target";
    const fs::path link = folder / "link";
    std::ofstream(target) << "old\n";
    fs::create_symlink(target, link);
    std::vector<std::string> arguments;
    for (std::string word : written.options) {
        if (word == "@link") word = link.string();
        if (word == "@target") word = target.string();
        arguments.push_back(word);
    }
    // The ending word tells the SIM_ENDINGS program how to finish: a normal exit, SIGKILL or
    // SIGSEGV.
    arguments.insert(arguments.end(), {"--", SIM_ENDINGS, written.ending});

    const ToolRun run = run_tool(arguments);
    EXPECT_EQ(run.status, written.status) << run.err;
    // A finished trace begins with its $timescale header and a finished picture with its XML
    // declaration; "old\n" means the target was never replaced.
    EXPECT_THAT(read_file(target.string()), StartsWith(written.target_starts));
    // Writing through the link with --force must replace the file it points to, not the link
    // itself.
    EXPECT_TRUE(fs::is_symlink(link));
    // The folder should hold only target and link, so any name starting with a dot is taken for a
    // temporary file the write left behind.
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_THAT(entry.path().filename().string(), Not(StartsWith("."))) << "left over";
    }
}

// The two --force cases put the option before and after "sim", so both places must be accepted.
INSTANTIATE_TEST_SUITE_P(
    Files, SimFileWritten,
    ::testing::Values(
        Written{"TraceThroughALinkWithForce", {"--force", "sim", "--trace", "@link"}, "exit", 0, "$timescale"},
        Written{"SvgThroughALinkWithForce", {"sim", "--force", "--svg", "@link"}, "exit", 0, "<?xml"},
        // A program killed before its bench finished the trace leaves the old file whole.
        Written{"TraceOfAProgramKilled", {"sim", "--trace", "@target"}, "KILL", 128 + SIGKILL, "old\n"},
        Written{"SvgOfAProgramKilled", {"sim", "--svg", "@target"}, "KILL", 128 + SIGKILL, "old\n"},
        // One that crashed had its bench finish both.
        Written{"TraceOfAProgramThatCrashed", {"sim", "--trace", "@target"}, "SEGV", 128 + SIGSEGV, "$timescale"},
        Written{"SvgOfAProgramThatCrashed", {"sim", "--svg", "@target"}, "SEGV", 128 + SIGSEGV, "<?xml"}),
    [](const auto& written) { return std::string(written.param.name); });

// The trace path is a file that does not exist yet; when the program is killed, the tool must name
// that path in its message and must not create it.
TEST(SimUnfinishedFile, IsNamedAndTheTargetLeftAlone)
{
    const fs::path folder = fresh_folder("never-finished");
    const std::string trace = (folder / "t.vcd").string();
    const ToolRun run = run_tool({"sim", "--trace", trace, "--", SIM_ENDINGS, "KILL"});
    EXPECT_EQ(run.status, 128 + SIGKILL);
    EXPECT_THAT(run.err, HasSubstr("lptbus sim: the trace file was not written, since the program ended before its "
                                   "bench finished it: '" + trace + "' is left as it was\n"));
    EXPECT_FALSE(fs::exists(trace));
}

// ---- Every door, on a device node and a FIFO ------------------------------------

enum class Node { FullDevice, Fifo };

struct Door {
    const char* name;
    // How to run it; "@" is the node's path.
    std::vector<std::string> command;
    // Such a door is skipped when the Python package is not available, and PYTHONPATH is set only
    // for its run.
    bool through_python = false;
};

struct DoorOnNode {
    Door door;
    Node node;
};

void PrintTo(const DoorOnNode& c, std::ostream* out)
{
    *out << c.door.name << (c.node == Node::Fifo ? " on a FIFO" : " on a full device");
}

// Reads a FIFO to its end on a thread of its own, from before the door opens it.
class FifoReader {
public:
    // The thread starts in the initializer list, and thread_ is declared after path_ and text_, so
    // both are built before read_all uses them.
    explicit FifoReader(std::string path) : path_(std::move(path)), thread_([this] { read_all(); }) {}
    // A joinable std::thread that is destroyed calls std::terminate, so the destructor joins even
    // when an ASSERT leaves the test early.
    ~FifoReader() { finish(); }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // What came through; a reader still waiting for a writer is let go.
    const std::string& finish()
    {
        // A second call, such as the one from the destructor after the test's own call, returns
        // the text without opening the FIFO again.
        if (!thread_.joinable()) return text_;
        // If the door never opened the FIFO, the reader is still blocked in its open; opening and
        // closing the write end lets it go on, read end of file and stop. The open fails when no
        // reader is waiting, and then there is nothing to release.
        const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
        thread_.join();
        return text_;
    }

private:
    void read_all()
    {
        // Blocks until some writer opens the FIFO, or until finish opens it to let the reader go.
        const int fd = open(path_.c_str(), O_RDONLY);
        if (fd < 0) return;
        char chunk[4096];
        ssize_t got = 0;
        while ((got = read(fd, chunk, sizeof chunk)) > 0) text_.append(chunk, static_cast<std::size_t>(got));
        close(fd);
    }

    std::string path_;
    std::string text_;
    std::thread thread_;
};

class BenchDoor : public ::testing::TestWithParam<DoorOnNode> {};

TEST_P(BenchDoor, WritesANodeInPlaceAndNeverReplacesIt)
{
    const DoorOnNode& c = GetParam();
    if (c.door.through_python && kNoPythonPackage != nullptr) GTEST_SKIP() << kNoPythonPackage;
    const fs::path node = fresh_folder(std::string("door-") + c.door.name) / "node";
    if (c.node == Node::FullDevice) {
        // Creating a character device node needs root, so the full-device cases are skipped for
        // other users while the FIFO cases still run.
        if (geteuid() != 0) GTEST_SKIP() << "making a device node (mknod) needs root";
        ASSERT_EQ(mknod(node.c_str(), S_IFCHR | kNodeMode, makedev(kMemoryMajor, kFullMinor)), 0) << std::strerror(errno);
    } else {
        ASSERT_EQ(mkfifo(node.c_str(), kNodeMode), 0) << std::strerror(errno);
    }
    std::vector<std::string> command;
    for (std::string word : c.door.command) {
        // Only the first '@' in a word is replaced, which is enough for words such as
        // "LPTBUS_BENCH=--svg @".
        if (const auto at = word.find('@'); at != std::string::npos) word.replace(at, 1, node.string());
        command.push_back(word);
    }
    // The reader must exist before the run, because a door opening the FIFO for writing would
    // otherwise block or fail with no reader present.
    const std::unique_ptr<FifoReader> reader =
        c.node == Node::Fifo ? std::make_unique<FifoReader>(node.string()) : nullptr;
    if (c.door.through_python) setenv("PYTHONPATH", PYTHON_PACKAGE_PARENT, 1);
    // The first word is the program to run and the remaining words are its arguments.
    const std::vector<std::string> arguments(command.begin() + 1, command.end());
    const ToolRun run = lptbus::test::run_program(command.front(), arguments);
    if (c.door.through_python) unsetenv("PYTHONPATH");
    // Called after the run, when the door has closed the FIFO, so the text holds everything it
    // wrote.
    const std::string came = reader != nullptr ? reader->finish() : std::string();

    struct stat found {};
    // lstat rather than stat, so a node that had been renamed over by a symbolic link or a regular
    // file shows up as that file, not as what it points to.
    ASSERT_EQ(lstat(node.c_str(), &found), 0);
    if (c.node == Node::FullDevice) {
        EXPECT_TRUE(S_ISCHR(found.st_mode)) << "replaced by a regular file";
        EXPECT_EQ(found.st_rdev, makedev(kMemoryMajor, kFullMinor));
        EXPECT_EQ(run.status, 2) << run.err;
        // Every write to this device fails with ENOSPC, so each door must fail with status 2 and
        // give the system's reason along with the node's path.
        EXPECT_THAT(run.err, HasSubstr("'" + node.string() + "': No space left on device"));
    } else {
        EXPECT_TRUE(S_ISFIFO(found.st_mode)) << "replaced by a regular file";
        EXPECT_EQ(run.status, 0) << run.err;
        // Which header arrives depends on the door: a trace starts with $timescale and a picture
        // with the XML declaration.
        EXPECT_THAT(came, ::testing::AnyOf(StartsWith("$timescale"), StartsWith("<?xml")));
    }
    // Any entry other than the node itself counts as a temporary file left behind.
    for (const auto& entry : fs::directory_iterator(node.parent_path())) {
        EXPECT_EQ(entry.path().filename(), "node") << "left over";
    }
}

// Each door is run once on a full device and once on a FIFO, so the seven doors make fourteen
// cases.
const Door kDoors[] = {
    {"SimSvg", {LPTBUS_TOOL, "sim", "--svg", "@", "--", HELLO_LCD_EXAMPLE}},
    {"SimTrace", {LPTBUS_TOOL, "sim", "--trace", "@", "--", HELLO_LCD_EXAMPLE}},
    {"EnvironmentSvg", {kEnv, "LPTBUS_BENCH=--svg @", HELLO_LCD_EXAMPLE}},
    {"EnvironmentTrace", {kEnv, "LPTBUS_BENCH=--trace @", HELLO_LCD_EXAMPLE}},
    {"PythonBenchTrace", {kPython, BENCH_TRACE_SCRIPT, "@"}, true},
    {"ToolTrace", {LPTBUS_TOOL, "--sim", "--trace", "@", "get", "0"}},
    {"ToolLcdShowSvg", {LPTBUS_TOOL, "--sim", "lcd", "show", "--svg", "@"}},
};

std::vector<DoorOnNode> doors_on_nodes()
{
    std::vector<DoorOnNode> cases;
    for (const Door& door : kDoors) {
        cases.push_back({door, Node::FullDevice});
        cases.push_back({door, Node::Fifo});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Doors, BenchDoor, ::testing::ValuesIn(doors_on_nodes()), [](const auto& c) {
    return std::string(c.param.door.name) + (c.param.node == Node::Fifo ? "OnAFifo" : "OnAFullDevice");
});

// ---- LPTBUS_BENCH and LPTBUS_BENCH_LIBRARY by hand --------------------------------

// A program with the variables set: what it is told, and that it runs on no
// bench at all rather than on another one.
struct Variables {
    const char* name;
    std::vector<std::string> settings;  // NAME=VALUE; "@" is the test's folder
    // The expected message as it follows "lptbus: ", with its first '@' replaced by the test's
    // folder.
    const char* said;
};

void PrintTo(const Variables& variables, std::ostream* out)
{
    *out << variables.name;
}

class BenchVariables : public ::testing::TestWithParam<Variables> {};

TEST_P(BenchVariables, NameWhatIsWrongAndTouchNoPort)
{
    const Variables& v = GetParam();
    const fs::path folder = fresh_folder(std::string("variables-") + v.name);
    // A text file with a library's name, so the TextForLibrary case meets a file that exists but
    // cannot be loaded.
    std::ofstream(folder / "text.so") << "not a library\n";
    std::vector<std::string> arguments;
    for (std::string setting : v.settings) {
        if (const auto at = setting.find('@'); at != std::string::npos) setting.replace(at, 1, folder.string());
        arguments.push_back(setting);
    }
    arguments.push_back(HELLO_LCD_EXAMPLE);
    const ToolRun run = lptbus::test::run_program(kEnv, arguments);
    std::string said = v.said;
    if (const auto at = said.find('@'); at != std::string::npos) said.replace(at, 1, folder.string());
    // The program must be told what is wrong, report that no port is touched, and then find no
    // adapter, exiting with 2 and printing none of its greeting.
    EXPECT_THAT(run.err, HasSubstr("lptbus: " + said));
    EXPECT_THAT(run.err, HasSubstr(": no port is touched\n"));
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("no adapter found"));
    EXPECT_THAT(run.err, Not(HasSubstr("Hello from C")));
}

// SvgThroughALink relies on /proc/self/cwd being a symbolic link; AnotherLibrary names the main
// library, which lacks the bench's attach function.
INSTANTIATE_TEST_SUITE_P(
    Settings, BenchVariables,
    ::testing::Values(
        Variables{"UnclosedQuote", {"LPTBUS_BENCH=--trace 'my trace.vcd"},
                  "LPTBUS_BENCH describes no bench (a quote (') is never closed)"},
        Variables{"UnknownOption", {"LPTBUS_BENCH=--foo"}, "LPTBUS_BENCH describes no bench (unknown option --foo)"},
        Variables{"UnknownGeometry", {"LPTBUS_BENCH=--geometry 17x3"},
                  "LPTBUS_BENCH describes no bench (--geometry: '17x3' is not one of 8x1, 16x1, 20x1, 24x1, 40x1, "
                  "8x2, 16x2, 20x2, 24x2, 40x2, 16x4 or 20x4)"},
        Variables{"TraceInAMissingFolder", {"LPTBUS_BENCH=--trace @/missing/t.vcd"},
                  "the bench of LPTBUS_BENCH cannot be set up (cannot write the trace file '@/missing/t.vcd': No "
                  "such file or directory)"},
        Variables{"SvgThroughALink", {"LPTBUS_BENCH=--svg /proc/self/cwd"},
                  "the bench of LPTBUS_BENCH cannot be set up (cannot write the picture '/proc/self/cwd': it is a "
                  "symbolic link, which is not followed without --force"},
        Variables{"MissingLibrary", {"LPTBUS_BENCH=", "LPTBUS_BENCH_LIBRARY=@/missing.so"},
                  "LPTBUS_BENCH_LIBRARY names @/missing.so, which cannot be found (No such file or directory)"},
        Variables{"FolderForLibrary", {"LPTBUS_BENCH=", "LPTBUS_BENCH_LIBRARY=@"},
                  "LPTBUS_BENCH_LIBRARY names @, which is a folder, not a library"},
        Variables{"TextForLibrary", {"LPTBUS_BENCH=", "LPTBUS_BENCH_LIBRARY=@/text.so"},
                  "LPTBUS_BENCH_LIBRARY names @/text.so, which cannot be loaded as a shared library ("},
        Variables{"AnotherLibrary", {"LPTBUS_BENCH=", "LPTBUS_BENCH_LIBRARY=" LPTBUS_LIBRARY},
                  "LPTBUS_BENCH_LIBRARY names " LPTBUS_LIBRARY
                  ", which is not the bench library (it has no lptbus_bench_attach_process)"}),
    [](const auto& v) { return std::string(v.param.name); });

TEST(BenchLibraryVariable, TheLibraryNamedIsTheOneLoaded)
{
    const ToolRun run = lptbus::test::run_program(
        kEnv, {"LPTBUS_BENCH=--geometry 20x4", "LPTBUS_BENCH_LIBRARY=" LPTBUS_BENCH_LIBRARY_FILE, HELLO_LCD_EXAMPLE});
    EXPECT_EQ(run.status, 0) << run.err;
    // With a 20x4 geometry each row is 20 characters wide: "Hello from C" is 12 characters, padded
    // with 8 spaces. This shows the named bench library was the one loaded.
    EXPECT_THAT(run.err, HasSubstr("|Hello from C        |"));
}

}  // namespace
}  // namespace lptbus::tool::test
