// A file the tool writes (a VCD trace, an SVG picture). A write that fails
// (a full disk, a device that refuses) is an error with the system's reason,
// never a silently short file.
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

namespace lptbus::tool {

// Refuses an empty file name on the command line; `what` names the file.
CLI::Validator file_name(std::string_view what);

class OutputFile {
public:
    // Opens `path`; `what` ("the trace file") names it in errors. A setup
    // error with the system's reason when it cannot.
    OutputFile(const std::string& path, std::string_view what);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& stream() { return stream_; }

    // Writes out what is buffered and closes the file; a setup error with the
    // system's reason when any write failed.
    void finish();

private:
    class Buffer;

    std::string path_;
    std::string what_;
    std::unique_ptr<Buffer> buffer_;
    std::ostream stream_;
};

}  // namespace lptbus::tool
