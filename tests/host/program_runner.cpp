#include "program_runner.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <process.h>
#  include <sys/stat.h>
#else
#  include <sys/wait.h>
#  include <unistd.h>
#endif

namespace lptbus::test {

namespace {

#if defined(_WIN32)

int process_id()
{
    return _getpid();
}

// Windows hands a program one command line, which its C runtime splits
// again: quote each argument so that it comes back whole.
std::string quoted(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string line = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    return line + '"';
}

// Runs the program with standard input, output and error on the three files
// and waits for it; its exit status.
int run_redirected(const std::string& program, const std::vector<std::string>& arguments,
                   const std::array<std::string, 3>& files)
{
    std::vector<std::string> words{quoted(program)};
    for (const std::string& argument : arguments) words.push_back(quoted(argument));
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);

    std::fflush(nullptr);
    constexpr std::array kModes = {_O_RDONLY | _O_BINARY, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                                   _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY};
    std::array<int, 3> saved{};
    for (int stream = 0; stream < 3; ++stream) {
        const auto index = static_cast<std::size_t>(stream);
        saved[index] = _dup(stream);
        const int file = _open(files[index].c_str(), kModes[index], _S_IREAD | _S_IWRITE);
        _dup2(file, stream);
        _close(file);
    }
    const intptr_t status = _spawnv(_P_WAIT, program.c_str(), argv.data());
    for (int stream = 0; stream < 3; ++stream) {
        const auto index = static_cast<std::size_t>(stream);
        _dup2(saved[index], stream);
        _close(saved[index]);
    }
    return static_cast<int>(status);
}

#else

int process_id()
{
    return static_cast<int>(getpid());
}

#endif

// One folder per test process, gone when the process ends.
struct ScratchFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("lptbus_test_" + std::to_string(process_id()));
    ScratchFolder() { std::filesystem::create_directories(path); }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& scratch_folder()
{
    static const ScratchFolder folder;
    return folder.path;
}

}  // namespace

std::string scratch_file(const std::string& name, const std::string& text)
{
    const auto path = scratch_folder() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path.string();
}

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& input)
{
    const std::string in = scratch_file("stdin", input);
    const std::string out = scratch_file("stdout");
    const std::string err = scratch_file("stderr");

#if defined(_WIN32)
    // A crash ends a Windows program with an exception code as its status.
    ProgramRun run;
    run.status = run_redirected(program, arguments, {in, out, err});
#else
    std::vector<std::string> copies = arguments;
    copies.insert(copies.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        if (!freopen(in.c_str(), "rb", stdin) || !freopen(out.c_str(), "wb", stdout) ||
            !freopen(err.c_str(), "wb", stderr)) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int wait_status = 0;
    waitpid(child, &wait_status, 0);

    ProgramRun run;
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    run.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
#endif
    run.out = read_file(out);
    run.err = read_file(err);
#if defined(_WIN32)
    // Text a Windows program prints ends its lines with CR LF.
    for (std::string* text : {&run.out, &run.err}) std::erase(*text, '\r');
#endif
    return run;
}

}  // namespace lptbus::test
