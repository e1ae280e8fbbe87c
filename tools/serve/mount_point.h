// The path `lptbus serve` mounts the port file over. A missing path is
// created as an empty file, and removed again after the unmount; an empty
// regular file is taken as it is. Anything else is refused, with what to do:
//   - a file with contents (the port would hide them while it is served);
//   - a directory, a device, a FIFO or a socket;
//   - a path something is mounted on already (another server), or one a
//     killed server left mounted (stale: every access fails with ENOTCONN).
#pragma once

#include <string>

namespace lptbus::tool::serve {

class MountPoint {
public:
    // Throws a setup error for a path that cannot be the port file.
    explicit MountPoint(std::string path);
    // A file this made goes again.
    ~MountPoint();
    MountPoint(const MountPoint&) = delete;
    MountPoint& operator=(const MountPoint&) = delete;

    const std::string& path() const { return path_; }
    // The whole path, for a program started elsewhere (QEMU's path=).
    const std::string& absolute_path() const { return absolute_; }

private:
    std::string path_;
    std::string absolute_;
    bool created_ = false;
};

// The file system type mounted at `path` as /proc/self/mountinfo lists it
// ("fuse.lptbus-port"), or "" when nothing is mounted there.
std::string mounted_type(const std::string& path);

}  // namespace lptbus::tool::serve
