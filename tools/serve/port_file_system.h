// The port file: a FUSE file system of one regular file, mounted over a
// regular file, so that the path itself answers as the port. Its opens,
// closes, ioctls, reads and writes go to a ServedPort. The kernel lets a FUSE
// file take only "restricted" ioctls, whose argument size the request number
// encodes; every ppdev request is of that kind.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace lptbus::tool::serve {

class ServedPort;

class PortFileSystem {
public:
    // Mounts the file system over `path`, a regular file. A setup error that
    // says what is missing or not permitted when it cannot. From here to the
    // end of the object SIGINT, SIGTERM and SIGHUP only ask it to stop.
    PortFileSystem(const std::string& path, ServedPort& port);
    // Unmounts, if still mounted.
    ~PortFileSystem();
    PortFileSystem(const PortFileSystem&) = delete;
    PortFileSystem& operator=(const PortFileSystem&) = delete;

    // Answers requests until SIGINT, SIGTERM or SIGHUP comes (or came), or the file
    // system is unmounted from outside; calls `tick` after each request and
    // at least once a `period` while none comes.
    void answer_until_stopped(const std::function<void()>& tick, std::chrono::milliseconds period);

    // Whether something else unmounted the file (umount, fusermount3 -u).
    bool unmounted_from_outside() const { return unmounted_from_outside_; }

    void unmount();

private:
    struct Session;
    std::unique_ptr<Session> session_;
    bool unmounted_from_outside_ = false;
};

}  // namespace lptbus::tool::serve
