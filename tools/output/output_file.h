// A file the tool writes (a VCD trace, an SVG picture). A write that fails
// (a full disk, a device that refuses) is an error with the system's reason,
// never a silently short file.
//
// A regular file is written under a temporary name in the same folder and
// renamed into place once complete, so a reader never sees half a file and a
// failed write leaves the old one. A symbolic link at the path is refused
// unless `follow_links` is set: a script must not be able to truncate
// whatever a link points to. A device or pipe is written directly, and so
// is "-" or /dev/stdout: the tool's standard output. A file that a shell's >
// could not write is refused, not replaced. A signal that ends the tool
// removes the temporary file.
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "cli/cli_types.h"

namespace lptbus::tool {

// Refuses an empty file name on the command line; `what` names the file.
CLI::Validator file_name(std::string_view what);

class OutputFile {
public:
    // Opens `path`; `what` ("the trace file") names it in errors. A setup
    // error with the system's reason when it cannot.
    OutputFile(const std::string& path, std::string_view what, bool follow_links);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& stream() { return stream_; }

    // Writes out what is buffered, closes the file and puts it in place; a
    // setup error with the system's reason when any write failed. A file
    // never finished leaves no temporary file behind.
    void finish();

private:
    class Buffer;

    [[noreturn]] void fail(const std::string& reason) const;
    // The hidden file beside the destination, open; -1 with errno when none
    // can be made.
    int make_temporary();

    std::string path_;
    std::string destination_;  // where a link pointed, with follow_links
    std::string temporary_;    // empty when writing directly
    std::string what_;
    std::unique_ptr<Buffer> buffer_;
    std::ostream stream_;
};

}  // namespace lptbus::tool
