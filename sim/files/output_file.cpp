#include "sim/files/output_file.h"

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

#include "sim/files/temporary_files.h"

namespace lptbus::files {

namespace {

#if defined(_WIN32)
// Windows: the bytes go out as they are (no CR before each LF), the C
// library's stat sees no links, and a file's access is its folder's to
// decide, not a mode's.
constexpr int kOpenFlags = _O_BINARY;
constexpr int kFolderAccess = W_OK;
int entry_status(const char* path, struct stat* found) { return ::stat(path, found); }
bool is_link(const struct stat&) { return false; }
bool is_socket(const struct stat&) { return false; }
int access_check(const char* path, int mode) { return ::access(path, mode); }
void set_mode(int, mode_t) {}
void set_owner(int, const struct stat&) {}
#else
constexpr int kOpenFlags = O_CLOEXEC;
constexpr int kFolderAccess = W_OK | X_OK;  // to make a file in it
int entry_status(const char* path, struct stat* found) { return ::lstat(path, found); }
bool is_link(const struct stat& found) { return S_ISLNK(found.st_mode); }
bool is_socket(const struct stat& found) { return S_ISSOCK(found.st_mode); }
// With the effective ids, which are the ones open() goes by.
int access_check(const char* path, int mode) { return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS); }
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

constexpr mode_t kNewFileMode = 0666;      // less the umask, as the shell's > would
constexpr mode_t kPermissionBits = 07777;  // of st_mode: what chmod sets
constexpr std::string_view kTemporaryMark = ".";
constexpr std::string_view kTemporarySuffix = ".XXXXXX";
// The longest file name the common file systems take (ext4, XFS, NTFS ...).
constexpr std::size_t kLongestName = 255;

constexpr std::string_view kLinkRefused =
    "it is a symbolic link, which is not followed without --force: remove it, or give --force to write where it "
    "points";

// Names that stand for the process's own standard output.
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

std::string folder_of(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

mode_t new_file_mode()
{
    const auto mask = static_cast<mode_t>(::umask(0));
    ::umask(mask);
    return kNewFileMode & ~mask;
}

std::string cannot_write(std::string_view what, const std::string& path, std::string_view reason)
{
    std::string message = "cannot write ";
    message.append(what).append(" '").append(path).append("': ").append(reason);
    return message;
}

// Why the entry at `path` (found or not) cannot be written; empty when it can.
std::string entry_refusal(const std::string& path, bool exists, const struct stat& found)
{
    if (!exists) {
        const std::string folder = folder_of(path);
        struct stat parent {};
        if (::stat(folder.c_str(), &parent) != 0) return std::strerror(errno);
        if (!S_ISDIR(parent.st_mode)) return std::strerror(ENOTDIR);
        return access_check(folder.c_str(), kFolderAccess) == 0 ? std::string() : std::strerror(errno);
    }
    if (S_ISDIR(found.st_mode)) return std::strerror(EISDIR);
    if (is_socket(found)) return std::strerror(ENXIO);  // what open() says of one
    return access_check(path.c_str(), W_OK) == 0 ? std::string() : std::strerror(errno);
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

    // Closes without writing what is buffered.
    void drop()
    {
        setp(data_.data(), data_.data() + data_.size());
        if (fd_ >= 0) ::close(fd_);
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
        while (fd_ >= 0 && error_ == 0 && next < pptr()) {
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

std::string empty_name_error(std::string_view what)
{
    std::string message(what);
    return message.append(" needs a file name, not an empty one");
}

std::string check_writable(const std::string& path, std::string_view what, bool follow_links)
{
    if (path.empty()) return empty_name_error(what);
    if (names_standard_output(path)) return {};
    struct stat found {};
    bool exists = entry_status(path.c_str(), &found) == 0;
    if (!exists && errno != ENOENT) return cannot_write(what, path, std::strerror(errno));
    std::string destination = path;
    if (exists && is_link(found)) {
        if (!follow_links) return cannot_write(what, path, kLinkRefused);
        std::error_code error;
        destination = std::filesystem::weakly_canonical(path, error).string();
        if (error) return cannot_write(what, path, error.message());
        exists = ::stat(destination.c_str(), &found) == 0;
    }
    const std::string refusal = entry_refusal(destination, exists, found);
    return refusal.empty() ? refusal : cannot_write(what, path, refusal);
}

OutputFile::OutputFile(const std::string& path, std::string_view what, bool follow_links)
    : path_(path), destination_(path), what_(what), stream_(nullptr)
{
    if (path.empty()) {
        error_ = empty_name_error(what);
        return;
    }
    open(follow_links);
    if (!error_.empty()) return;
    stream_.rdbuf(buffer_.get());
}

void OutputFile::open(bool follow_links)
{
    if (names_standard_output(path_)) {
        // Written as it comes, like any device; the process's own output shares it.
        const int fd = ::dup(STDOUT_FILENO);
        if (fd < 0) return fail(std::strerror(errno));
        buffer_ = std::make_unique<Buffer>(fd);
        return;
    }
    struct stat found {};
    bool exists = entry_status(path_.c_str(), &found) == 0;
    if (exists && is_link(found)) {
        if (!follow_links) return fail(std::string(kLinkRefused));
        std::error_code error;
        destination_ = std::filesystem::weakly_canonical(path_, error).string();
        if (error) return fail(error.message());
        exists = ::stat(destination_.c_str(), &found) == 0;
    }

    int fd = -1;
    if (exists && !S_ISREG(found.st_mode)) {
        // A device or FIFO keeps its node: written in place.
        fd = ::open(destination_.c_str(), O_WRONLY | O_TRUNC | kOpenFlags);
    } else if (exists) {
        // Whatever keeps a shell's > from writing the file (its mode, a file
        // system that takes no writes) keeps the writer from replacing it.
        fd = ::open(destination_.c_str(), O_WRONLY | kOpenFlags);
        if (fd < 0) return fail(std::strerror(errno));
        const int temporary = make_temporary();
        if (temporary >= 0) {
            ::close(fd);
            fd = temporary;
            // mkstemp makes the file private: keep the old file's mode and owner.
            set_mode(fd, static_cast<mode_t>(found.st_mode & kPermissionBits));
            set_owner(fd, found);
        } else if (::ftruncate(fd, 0) != 0) {
            // No file may be made beside it: written in place, as > would.
            const int reason = errno;
            ::close(fd);
            return fail(std::strerror(reason));
        }
    } else {
        fd = make_temporary();
        if (fd >= 0) set_mode(fd, new_file_mode());
    }
    if (fd < 0) return fail(std::strerror(errno));
    buffer_ = std::make_unique<Buffer>(fd);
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
    buffer_.reset();
    if (temporary_.empty()) return;
    ::unlink(temporary_.c_str());
    temporaries().remove(temporary_);
}

void OutputFile::fail(const std::string& reason)
{
    error_ = cannot_write(what_, path_, reason);
}

bool OutputFile::finish()
{
    if (buffer_ == nullptr) return false;
    stream_.flush();
    buffer_->close();
    if (buffer_->error() != 0) {
        fail(std::strerror(buffer_->error()));
        return false;
    }
    if (temporary_.empty()) return true;
    // Over an existing file too, which the C library's rename refuses on Windows.
    std::error_code error;
    std::filesystem::rename(temporary_, destination_, error);
    if (error) {
        fail(error.message());
        return false;
    }
    temporaries().remove(temporary_);
    temporary_.clear();
    return true;
}

void OutputFile::abandon()
{
    if (buffer_ != nullptr) buffer_->drop();
    buffer_.reset();
    stream_.rdbuf(nullptr);
    temporary_.clear();
}

std::string write_file(const std::string& path, std::string_view what, bool follow_links, std::string_view text)
{
    OutputFile file(path, what, follow_links);
    if (!file) return file.error();
    file.stream().write(text.data(), static_cast<std::streamsize>(text.size()));
    return file.finish() ? std::string() : file.error();
}

}  // namespace lptbus::files
