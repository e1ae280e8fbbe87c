// The prompt of `run -` on a terminal: the tool runs on a pseudo-terminal,
// its standard output goes to a pipe, and a user types at it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

namespace lptbus::tool::test {
namespace {

constexpr const char* kPrompt = "lptbus> ";
constexpr const char* kUpArrow = "\033[A";
constexpr int kHangGuardMs = 20000;  // a hung child fails the test instead of stopping the suite

class TerminalSession {
public:
    // `options` go before the tool's --sim and run -.
    explicit TerminalSession(const std::vector<std::string>& options = {})
    {
        std::vector<std::string> words = {"lptbus"};
        words.insert(words.end(), options.begin(), options.end());
        for (const char* word : {"--sim", "--expanders", "0,3", "run", "-"}) words.emplace_back(word);
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            setenv("TERM", "vt100", 1);
            execv(LPTBUS_TOOL, argv.data());
            _exit(127);
        }
        close(out[1]);
        stdout_ = out[0];
    }

    ~TerminalSession()
    {
        if (terminal_ >= 0) close(terminal_);
        if (stdout_ >= 0) close(stdout_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }

    bool started() const { return pid_ > 0 && stdout_ >= 0; }

    // Reads the terminal until `text` has appeared `times` times in all of it.
    bool wait_for(const std::string& text, int times)
    {
        while (occurrences(screen_, text) < times) {
            pollfd ready{terminal_, POLLIN, 0};
            if (poll(&ready, 1, kHangGuardMs) <= 0) return false;
            char chunk[256];
            const ssize_t got = read(terminal_, chunk, sizeof chunk);
            if (got <= 0) return false;
            screen_.append(chunk, static_cast<std::size_t>(got));
        }
        return true;
    }

    void type(const std::string& keys)
    {
        ASSERT_EQ(write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Many keys, a few at a time, reading the echo in between: the terminal
    // holds only so much either way, and a tool blocked on its echo reads no
    // more keys.
    void type_many(const std::string& keys)
    {
        constexpr std::size_t kKeysAtOnce = 256;
        constexpr int kEchoWaitMs = 50;
        for (std::size_t at = 0; at < keys.size(); at += kKeysAtOnce) {
            type(keys.substr(at, kKeysAtOnce));
            pollfd ready{terminal_, POLLIN, 0};
            while (poll(&ready, 1, kEchoWaitMs) > 0) {
                char chunk[1024];
                const ssize_t got = read(terminal_, chunk, sizeof chunk);
                if (got <= 0) break;
                screen_.append(chunk, static_cast<std::size_t>(got));
            }
        }
    }

    // Standard output up to its end, and the exit status.
    std::string finish(int& status)
    {
        std::string out;
        char chunk[256];
        for (ssize_t got; (got = read(stdout_, chunk, sizeof chunk)) > 0;) {
            out.append(chunk, static_cast<std::size_t>(got));
        }
        int wait_status = 0;
        waitpid(pid_, &wait_status, 0);
        pid_ = -1;
        status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status);
        return out;
    }

    const std::string& screen() const { return screen_; }

    void signal(int number) { kill(pid_, number); }

private:
    static int occurrences(const std::string& text, const std::string& part)
    {
        int count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
        return count;
    }

    pid_t pid_ = -1;
    int terminal_ = -1;
    int stdout_ = -1;
    std::string screen_;
};

TEST(ToolPrompt, EditsLinesRecallsHistoryAndPromptsOnStandardError)
{
    TerminalSession session;
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for(kPrompt, 1)) << session.screen();
    session.type("set 3 165\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 2)) << session.screen();
    session.type("get 3\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 3)) << session.screen();
    session.type(std::string(kUpArrow) + "\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 4)) << session.screen();
    session.type("get 5\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 5)) << session.screen();
    session.type("quit\r");

    int status = -1;
    const std::string out = session.finish(status);
    // The second 0xA5 is the up arrow's: it recalled `get 3`. (What the
    // terminal shows of the arrow depends on whether the keys arrive before
    // libedit has switched the terminal to raw mode, so the screen is not
    // checked for it.)
    EXPECT_EQ(out, "0xa5\n0xa5\n");  // no prompt, no echo: those went to the terminal
    EXPECT_EQ(status, 1);            // the last failing line: nothing at sub-address 5
    EXPECT_THAT(session.screen(), ::testing::HasSubstr("no expander answered at sub-address 5"));
}

// A command that asks first (dump writes register numbers, which an
// expander takes for its pins) asks at the prompt, and the session goes on
// whatever the answer.
TEST(ToolPrompt, AQuestionIsAnsweredAtThePrompt)
{
    constexpr const char* kQuestion = "Continue? [y/N] ";
    TerminalSession session;
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for(kPrompt, 1)) << session.screen();
    session.type("set 3 165\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 2)) << session.screen();
    session.type("dump -r 0x00-0x00 0x3b\r");
    ASSERT_TRUE(session.wait_for(kQuestion, 1)) << session.screen();
    session.type("n\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 3)) << session.screen();
    session.type("get 3\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 4)) << session.screen();
    session.type("dump -r 0x00-0x00 0x3b\r");
    ASSERT_TRUE(session.wait_for(kQuestion, 2)) << session.screen();
    session.type("y\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 5)) << session.screen();
    session.type("get 3\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 6)) << session.screen();
    session.type("quit\r");

    int status = -1;
    const std::string out = session.finish(status);
    // Refused, the pins kept 0xa5; dumped, they took register number 0x00.
    EXPECT_EQ(out, "0xa5\n"
                   "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
                   "00: 00                                                 .               \n"
                   "0x00\n");
    EXPECT_EQ(status, 0);
    EXPECT_THAT(session.screen(), ::testing::HasSubstr("dump: nothing was sent"));
    EXPECT_THAT(session.screen(), ::testing::HasSubstr("as the level of its pins"));
}

// The trace is written under a hidden name and renamed when the session
// ends; a signal that ends the session first takes the hidden file along.
TEST(ToolPrompt, ASignalLeavesNoTemporaryTraceFile)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("lptbus-signal-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path trace = folder / "session.vcd";
    {
        TerminalSession session({"--trace", trace.string()});
        ASSERT_TRUE(session.started());
        ASSERT_TRUE(session.wait_for(kPrompt, 1)) << session.screen();
        session.type("get 0\r");
        ASSERT_TRUE(session.wait_for(kPrompt, 2)) << session.screen();
        EXPECT_FALSE(fs::is_empty(folder)) << "the trace is being written";
        session.signal(SIGTERM);
        int status = 0;
        session.finish(status);
        EXPECT_EQ(status, -SIGTERM);
    }
    EXPECT_TRUE(fs::is_empty(folder)) << "a temporary file is left over";
    fs::remove_all(folder);
}

TEST(ToolPrompt, CtrlCDropsTheLineAndHelpAndErrorsKeepTheSession)
{
    constexpr const char* kCtrlC = "\003";
    constexpr std::size_t kTooLong = 5000;  // characters: more than a line may hold
    TerminalSession session;
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for(kPrompt, 1)) << session.screen();
    session.type("set 3 165\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 2)) << session.screen();
    // Ctrl-C comes once the line is on the screen, as a person's does: the
    // editor is waiting for the next key, not still echoing the last ones.
    session.type("set 3 0");
    ASSERT_TRUE(session.wait_for("set 3 0", 1)) << session.screen();
    session.type(kCtrlC);  // dropped: the pins keep 0xA5
    ASSERT_TRUE(session.wait_for(kPrompt, 3)) << session.screen();
    session.type("help get\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 4)) << session.screen();
    session.type_many(std::string(kTooLong, 'x') + "\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 5)) << session.screen();
    session.type("frobnicate\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 6)) << session.screen();
    session.type("help\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 7)) << session.screen();
    session.type("get 3\r");
    ASSERT_TRUE(session.wait_for(kPrompt, 8)) << session.screen();
    session.type("quit\r");

    int status = -1;
    const std::string out = session.finish(status);
    EXPECT_THAT(out, ::testing::HasSubstr("Read one byte, as i2cget does"));  // help get
    EXPECT_THAT(out, ::testing::HasSubstr("transfer"));                     // help: every command
    EXPECT_THAT(out, ::testing::EndsWith("0xa5\n"));  // the bench kept the pins through it all
    EXPECT_EQ(status, 2);                            // the last failing line: frobnicate
    EXPECT_THAT(session.screen(), ::testing::HasSubstr("a line is longer than 4096 characters"));
    EXPECT_THAT(session.screen(), ::testing::HasSubstr("unknown command 'frobnicate'"));
}

}  // namespace
}  // namespace lptbus::tool::test
