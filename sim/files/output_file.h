// A file the bench or the tool writes: a VCD trace, an SVG picture, a
// report. Every writer keeps the same rules:
//
// - A regular file is written under a hidden temporary name in the same
//   folder and renamed into place once complete, so a reader never sees half
//   a file, and a write that fails or never ends leaves the old one.
// - A symbolic link at the path is refused unless `follow_links` is set: a
//   script must not be able to truncate whatever a link points to.
// - Anything else that exists (a device, a FIFO) is written in place and
//   never renamed over: a rename would put a regular file where the node was.
//   A socket cannot be opened, and is refused with the system's reason.
// - "-" and /dev/stdout are the process's standard output, written in place.
// - A file that a shell's > could not write is refused, not replaced.
// - A write that fails (a full disk, a device that refuses) is an error with
//   the system's reason, never a silently short file.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace lptbus::files {

// Why `path` cannot be written, as OutputFile::error() would say it, or
// empty when it can. Looks without writing anything: an empty name, a link
// without follow_links, a folder, a missing folder, no right to write.
std::string check_writable(const std::string& path, std::string_view what, bool follow_links);

// What names a file that cannot be written, e.g. "the trace file": "needs a
// file name, not an empty one".
std::string empty_name_error(std::string_view what);

class OutputFile {
public:
    // Opens `path`; `what` ("the trace file") names it in errors. On failure
    // the file is not open and error() says why.
    OutputFile(const std::string& path, std::string_view what, bool follow_links);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    explicit operator bool() const { return error_.empty() && buffer_ != nullptr; }
    // "cannot write the trace file 'x.vcd': No space left on device"
    const std::string& error() const { return error_; }

    std::ostream& stream() { return stream_; }

    // Writes out what is buffered, closes the file and puts it in place.
    // False, with error(), when any write failed; a file never finished
    // leaves no temporary file behind.
    bool finish();

    // In a copy of the process made by fork(): lets go of the file without
    // writing what is buffered and without removing the temporary file,
    // which are the parent's.
    void abandon();

private:
    class Buffer;

    void fail(const std::string& reason);
    void open(bool follow_links);
    // The hidden file beside the destination, open; -1 with errno when none
    // can be made.
    int make_temporary();

    std::string path_;
    std::string destination_;  // where a link pointed, with follow_links
    std::string temporary_;    // empty when writing in place
    std::string what_;
    std::string error_;
    std::unique_ptr<Buffer> buffer_;
    std::ostream stream_;
};

// The whole text into `path` under the same rules; empty, or why not.
std::string write_file(const std::string& path, std::string_view what, bool follow_links, std::string_view text);

}  // namespace lptbus::files
