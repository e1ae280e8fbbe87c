#include "output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "errors.h"

namespace lptbus::tool {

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
            const ssize_t written = ::write(fd_, next, static_cast<std::size_t>(pptr() - next));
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

OutputFile::OutputFile(const std::string& path, std::string_view what)
    : path_(path), what_(what), stream_(nullptr)
{
    constexpr mode_t kNewFileMode = 0666;  // less the umask, as the shell's > would
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
    if (fd < 0) throw setup_error("cannot write " + what_ + " '" + path_ + "': " + std::strerror(errno));
    buffer_ = std::make_unique<Buffer>(fd);
    stream_.rdbuf(buffer_.get());
}

OutputFile::~OutputFile() = default;

void OutputFile::finish()
{
    stream_.flush();
    buffer_->close();
    if (buffer_->error() != 0) {
        throw setup_error("cannot write " + what_ + " '" + path_ + "': " + std::strerror(buffer_->error()));
    }
}

}  // namespace lptbus::tool
