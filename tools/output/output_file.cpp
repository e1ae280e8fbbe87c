#include "output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/errors.h"
#include "output/temporary_files.h"

namespace lptbus::tool {

namespace {

#if defined(_WIN32)
// Windows: the bytes go out as they are (no CR before each LF), the C
// library's stat sees no links, and a file's access is its folder's to
// decide, not a mode's.
constexpr int kOpenFlags = _O_BINARY;
int entry_status(const char* path, struct stat* found) { return ::stat(path, found); }
bool is_link(const struct stat&) { return false; }
void set_mode(int, mode_t) {}
void set_owner(int, const struct stat&) {}
#else
constexpr int kOpenFlags = O_CLOEXEC;
int entry_status(const char* path, struct stat* found) { return ::lstat(path, found); }
bool is_link(const struct stat& found) { return S_ISLNK(found.st_mode); }
void set_mode(int fd, mode_t mode) { ::fchmod(fd, mode); }
// Only root may give a file away; anyone else keeps it, as a shell's > would
// have kept the old file's owner by writing into it.
void set_owner(int fd, const struct stat& found)
{
    if (::fchown(fd, found.st_uid, found.st_gid) != 0) return;
}
#endif

// One write(2) of at most the buffer's size (Windows counts in unsigned int).
auto write_some(int fd, const char* data, std::ptrdiff_t size)
{
    return ::write(fd, data, static_cast<unsigned>(size));
}

}  // namespace

// A stream buffer over a file descriptor that keeps the first error.
class OutputFile::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd) : fd_(fd) { setp(data_.data(), data_.data() + data_.size()); }
    ~Buffer() override { close(); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // 0, or the errno of the first write (or close) that failed.
    int error() const { return error_; }

    void close()
    {
        if (fd_ < 0) return;
        flush_buffer();
        if (::close(fd_) != 0 && error_ == 0) error_ = errno;
        fd_ = -1;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (!flush_buffer()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }

    int sync() override { return flush_buffer() ? 0 : -1; }

private:
    bool flush_buffer()
    {
        const char* next = pbase();
        while (error_ == 0 && next < pptr()) {
            const auto written = write_some(fd_, next, pptr() - next);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                error_ = written < 0 ? errno : EIO;
                break;
            }
            next += written;
        }
        setp(data_.data(), data_.data() + data_.size());
        return error_ == 0;
    }

    static constexpr std::size_t kBufferBytes = 64 * 1024;

    int fd_;
    int error_ = 0;
    std::array<char, kBufferBytes> data_{};
};

CLI::Validator file_name(std::string_view what)
{
    const std::string name(what);
    return CLI::Validator(
        [name](const std::string& text) -> std::string {
            if (!text.empty()) return {};
            return "the " + name + " needs a file name, not an empty one";
        },
        "FILE", "file name");
}

namespace {

constexpr mode_t kNewFileMode = 0666;      // less the umask, as the shell's > would
constexpr mode_t kPermissionBits = 07777;  // of st_mode: what chmod sets
constexpr std::string_view kTemporaryMark = ".";
constexpr std::string_view kTemporarySuffix = ".XXXXXX";
// The longest file name the common file systems take (ext4, XFS, NTFS ...).
constexpr std::size_t kLongestName = 255;

// Names that stand for the tool's own standard output.
constexpr std::array<std::string_view, 2> kStandardOutputNames = {"-", "/dev/stdout"};

bool names_standard_output(std::string_view path)
{
    return std::find(kStandardOutputNames.begin(), kStandardOutputNames.end(), path) != kStandardOutputNames.end();
}

// A hidden name beside the destination (rename() only works within one
// file system), no longer than a file name may be: a long name is cut.
std::string temporary_pattern(const std::string& destination)
{
    const std::filesystem::path target(destination);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() + "/" : std::string();
    const std::size_t room = kLongestName - kTemporaryMark.size() - kTemporarySuffix.size();
    return folder + std::string(kTemporaryMark) + target.filename().string().substr(0, room) +
           std::string(kTemporarySuffix);
}

mode_t new_file_mode()
{
    const auto mask = static_cast<mode_t>(::umask(0));
    ::umask(mask);
    return kNewFileMode & ~mask;
}

}  // namespace

OutputFile::OutputFile(const std::string& path, std::string_view what, bool follow_links)
    : path_(path), destination_(path), what_(what), stream_(nullptr)
{
    if (names_standard_output(path)) {
        // Written as it comes, like any device; the tool's own output shares it.
        const int fd = ::dup(STDOUT_FILENO);
        if (fd < 0) fail(std::strerror(errno));
        buffer_ = std::make_unique<Buffer>(fd);
        stream_.rdbuf(buffer_.get());
        return;
    }
    struct stat found {};
    bool exists = entry_status(path.c_str(), &found) == 0;
    if (exists && is_link(found)) {
        if (!follow_links) {
            fail("it is a symbolic link, which the tool does not follow: remove it, or give --force to write "
                 "where it points");
        }
        std::error_code error;
        destination_ = std::filesystem::weakly_canonical(path, error).string();
        if (error) fail(error.message());
        exists = ::stat(destination_.c_str(), &found) == 0;
    }

    int fd = -1;
    if (exists && !S_ISREG(found.st_mode)) {
        fd = ::open(destination_.c_str(), O_WRONLY | O_TRUNC | kOpenFlags);
    } else if (exists) {
        // Whatever keeps a shell's > from writing the file (its mode, a file
        // system that takes no writes) keeps the tool from replacing it.
        fd = ::open(destination_.c_str(), O_WRONLY | kOpenFlags);
        if (fd < 0) fail(std::strerror(errno));
        const int temporary = make_temporary();
        if (temporary >= 0) {
            ::close(fd);
            fd = temporary;
            // mkstemp makes the file private: keep the old file's mode and owner.
            set_mode(fd, static_cast<mode_t>(found.st_mode & kPermissionBits));
            set_owner(fd, found);
        } else if (::ftruncate(fd, 0) != 0) {
            // No file may be made beside it: written in place, as > would.
            fail(std::strerror(errno));
        }
    } else {
        fd = make_temporary();
        if (fd >= 0) set_mode(fd, new_file_mode());
    }
    if (fd < 0) fail(std::strerror(errno));
    buffer_ = std::make_unique<Buffer>(fd);
    stream_.rdbuf(buffer_.get());
}

int OutputFile::make_temporary()
{
    const std::string name = temporary_pattern(destination_);
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
        temporary_ = pattern.data();
        temporaries().add(temporary_);
    }
    return fd;
}

OutputFile::~OutputFile()
{
    if (temporary_.empty()) return;
    ::unlink(temporary_.c_str());
    temporaries().remove(temporary_);
}

void OutputFile::fail(const std::string& reason) const
{
    throw setup_error("cannot write " + what_ + " '" + path_ + "': " + reason);
}

void OutputFile::finish()
{
    stream_.flush();
    buffer_->close();
    if (buffer_->error() != 0) fail(std::strerror(buffer_->error()));
    if (temporary_.empty()) return;
    // Over an existing file too, which the C library's rename refuses on Windows.
    std::error_code error;
    std::filesystem::rename(temporary_, destination_, error);
    if (error) fail(error.message());
    temporaries().remove(temporary_);
    temporary_.clear();
}

}  // namespace lptbus::tool
