#define FUSE_USE_VERSION 35

#include "serve/port_file_system.h"

#include <fuse_lowlevel.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <span>
#include <string>
#include <string_view>

#include "cli/errors.h"
#include "serve/served_port.h"

namespace lptbus::tool::serve {

namespace {

constexpr const char* kFuseDevice = "/dev/fuse";
// How the mount shows in /proc/mounts: "lptbus PATH fuse.lptbus-port".
constexpr const char* kMountOptions = "fsname=lptbus,subtype=lptbus-port";
// The attributes never change while mounted: the kernel may keep them.
constexpr double kAttributeSeconds = 3600.0;
constexpr mode_t kPortFileMode = S_IFREG | 0660;
constexpr std::size_t kLogLineCapacity = 512;
constexpr std::string_view kFusePrefix = "fuse: ";

// libfuse's messages: kept while mounting, to go into the tool's own
// message; afterwards straight to standard error.
std::string fuse_messages;
bool keeping_fuse_messages = false;

void take_fuse_message(enum fuse_log_level, const char* format, va_list arguments)
{
    std::array<char, kLogLineCapacity> text{};
    std::vsnprintf(text.data(), text.size(), format, arguments);
    if (keeping_fuse_messages) {
        fuse_messages += text.data();
    } else {
        std::cerr << "lptbus serve: " << text.data() << std::flush;
    }
}

// The last line libfuse wrote, without "fuse: " and the line's end.
std::string last_fuse_message()
{
    std::string message = fuse_messages;
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (const auto line = message.rfind('\n'); line != std::string::npos) message.erase(0, line + 1);
    if (message.starts_with(kFusePrefix)) message.erase(0, kFusePrefix.size());
    return message;
}

ServedPort& port_of(fuse_req_t request)
{
    return *static_cast<ServedPort*>(fuse_req_userdata(request));
}

struct stat port_file_attributes()
{
    static const std::time_t mounted_at = std::time(nullptr);
    struct stat attributes {};
    attributes.st_ino = FUSE_ROOT_ID;
    attributes.st_mode = kPortFileMode;
    attributes.st_nlink = 1;
    attributes.st_uid = getuid();
    attributes.st_gid = getgid();
    attributes.st_atime = attributes.st_mtime = attributes.st_ctime = mounted_at;
    return attributes;
}

void get_attributes(fuse_req_t request, fuse_ino_t, fuse_file_info*)
{
    const struct stat attributes = port_file_attributes();
    fuse_reply_attr(request, &attributes, kAttributeSeconds);
}

// A truncation (open with O_TRUNC) or a change of times: the port file has
// no contents to change, and keeps its attributes.
void set_attributes(fuse_req_t request, fuse_ino_t ino, struct stat*, int, fuse_file_info* file)
{
    get_attributes(request, ino, file);
}

void open_port(fuse_req_t request, fuse_ino_t, fuse_file_info* file)
{
    file->fh = port_of(request).open();
    // Every read and write reaches the port; there are no contents to cache.
    file->direct_io = 1;
    file->nonseekable = 1;
    fuse_reply_open(request, file);
}

void close_port(fuse_req_t request, fuse_ino_t, fuse_file_info* file)
{
    port_of(request).close(file->fh);
    fuse_reply_err(request, 0);
}

void flush_port(fuse_req_t request, fuse_ino_t, fuse_file_info*)
{
    fuse_reply_err(request, 0);
}

void read_port(fuse_req_t request, fuse_ino_t, size_t, off_t, fuse_file_info* file)
{
    fuse_reply_err(request, port_of(request).transfer(file->fh));
}

void write_port(fuse_req_t request, fuse_ino_t, const char*, size_t, off_t, fuse_file_info* file)
{
    fuse_reply_err(request, port_of(request).transfer(file->fh));
}

void ioctl_port(fuse_req_t request, fuse_ino_t, unsigned int command, void*, fuse_file_info* file, unsigned,
                const void* in, size_t in_size, size_t out_size)
{
    const std::span<const unsigned char> argument(static_cast<const unsigned char*>(in), in == nullptr ? 0 : in_size);
    const IoctlAnswer answer = port_of(request).ioctl(file->fh, command, argument);
    if (answer.error != 0) {
        fuse_reply_err(request, answer.error);
        return;
    }
    fuse_reply_ioctl(request, 0, answer.out.data(), std::min(answer.out_size, out_size));
}

// As ppdev's poll with no interrupt counted: nothing to read yet. The
// adapter's interrupt line raises none here.
void poll_port(fuse_req_t request, fuse_ino_t, fuse_file_info*, fuse_pollhandle* handle)
{
    if (handle != nullptr) fuse_pollhandle_destroy(handle);
    fuse_reply_poll(request, 0);
}

fuse_lowlevel_ops port_operations()
{
    fuse_lowlevel_ops operations{};
    operations.getattr = get_attributes;
    operations.setattr = set_attributes;
    operations.open = open_port;
    operations.release = close_port;
    operations.flush = flush_port;
    operations.read = read_port;
    operations.write = write_port;
    operations.ioctl = ioctl_port;
    operations.poll = poll_port;
    return operations;
}

// The signals that stop the server, and what they did before.
constexpr std::array kStopSignals = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t stop_requested = 0;

extern "C" void request_stop(int)
{
    stop_requested = 1;
}

// While it lives, the stop signals set stop_requested (interrupting a wait,
// no restart) and a closed pipe is no reason to die with the file mounted.
class StopSignals {
public:
    StopSignals()
    {
        stop_requested = 0;
        struct sigaction action {};
        action.sa_handler = request_stop;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &action, &before_[i]);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &pipe_before_);
    }
    ~StopSignals()
    {
        for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &before_[i], nullptr);
        sigaction(SIGPIPE, &pipe_before_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    std::array<struct sigaction, kStopSignals.size()> before_{};
    struct sigaction pipe_before_ {};
};

}  // namespace

struct PortFileSystem::Session {
    // First, so that a stop signal that comes while mounting, or before the
    // loop begins, stops the server only after the unmount.
    StopSignals signals;
    fuse_session* session = nullptr;
    bool mounted = false;
};

PortFileSystem::PortFileSystem(const std::string& path, ServedPort& port) : session_(std::make_unique<Session>())
{
    if (access(kFuseDevice, F_OK) != 0) {
        throw setup_error("cannot serve " + path + ": there is no " + kFuseDevice +
                          ": load the kernel's fuse module (modprobe fuse), or give the container the device "
                          "(docker run --device /dev/fuse --cap-add SYS_ADMIN)");
    }
    fuse_set_log_func(take_fuse_message);
    fuse_messages.clear();
    keeping_fuse_messages = true;
    std::array<char*, 3> words = {const_cast<char*>("lptbus"), const_cast<char*>("-o"),
                                  const_cast<char*>(kMountOptions)};
    fuse_args arguments = FUSE_ARGS_INIT(static_cast<int>(words.size()), words.data());
    static const fuse_lowlevel_ops operations = port_operations();
    session_->session = fuse_session_new(&arguments, &operations, sizeof operations, &port);
    fuse_opt_free_args(&arguments);
    if (session_->session == nullptr) {
        keeping_fuse_messages = false;
        throw setup_error("cannot serve " + path + ": libfuse would not start a session: " + last_fuse_message());
    }
    if (fuse_session_mount(session_->session, path.c_str()) != 0) {
        keeping_fuse_messages = false;
        fuse_session_destroy(session_->session);
        session_->session = nullptr;
        const std::string reason = last_fuse_message();
        throw setup_error("cannot mount the port file over " + path + (reason.empty() ? "" : ": " + reason) +
                          ": mounting is not permitted here (root needs CAP_SYS_ADMIN, which a container may "
                          "lack; other users mount through fusermount3, from the fuse3 package, over a file "
                          "they may write)");
    }
    keeping_fuse_messages = false;
    session_->mounted = true;
}

PortFileSystem::~PortFileSystem()
{
    unmount();
}

void PortFileSystem::unmount()
{
    if (session_->session == nullptr) return;
    if (session_->mounted) fuse_session_unmount(session_->session);
    session_->mounted = false;
    fuse_session_destroy(session_->session);
    session_->session = nullptr;
}

void PortFileSystem::answer_until_stopped(const std::function<void()>& tick, std::chrono::milliseconds period)
{
    fuse_session* session = session_->session;
    fuse_buf buffer{};
    pollfd device{fuse_session_fd(session), POLLIN, 0};
    while (stop_requested == 0 && !fuse_session_exited(session)) {
        device.revents = 0;
        const int ready = poll(&device, 1, static_cast<int>(period.count()));
        if (ready > 0) {
            const int received = fuse_session_receive_buf(session, &buffer);
            if (received > 0) fuse_session_process_buf(session, &buffer);
            // 0: the kernel has let the file system go (an unmount from outside).
            if (received == 0 || (received < 0 && received != -EINTR && received != -EAGAIN)) break;
        }
        tick();
    }
    unmounted_from_outside_ = stop_requested == 0;
    std::free(buffer.mem);
}

}  // namespace lptbus::tool::serve
