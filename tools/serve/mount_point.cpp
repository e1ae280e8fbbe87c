/*
 * Checks a path before the port file is mounted over it, and tidies up afterwards. A missing path
 * is created empty and marked in created_. stat, a mountinfo lookup and an open probe sort out
 * other kinds of file, files with contents, live mounts and stale ones, each refused with a setup
 * error that says what to do. mounted_type finds the last mountinfo entry at the path. The
 * destructor removes only the file it created, and only while that file is still an empty,
 * unmounted regular file.
 */
#include "serve/mount_point.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/errors.h"

namespace lptbus::tool::serve {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kCreatedMode = 0660;
// /proc/self/mountinfo: "36 35 98:0 /root /mount/point options - type source ...".
constexpr int kMountPointField = 4;
// mountinfo ends its optional fields with this lone dash; the file system type is the field after
// it.
constexpr const char* kFieldsEnd = "-";
// mountinfo writes characters such as spaces in a mount point as a backslash and three octal
// digits.
constexpr int kOctalEscapeDigits = 3;
constexpr int kOctalBase = 8;

std::string unescape_octal(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape needs all three digits after the backslash (i + 3 < size); a backslash near
        // the end of the field is copied as it is.
        if (field[i] == '\\' && i + kOctalEscapeDigits < field.size()) {
            text += static_cast<char>(std::stoi(field.substr(i + 1, kOctalEscapeDigits), nullptr, kOctalBase));
            i += kOctalEscapeDigits;
        } else {
            text += field[i];
        }
    }
    return text;
}

std::string stale_message(const std::string& path)
{
    return path + " is still mounted by a server that has gone (killed, or crashed): remove the mount with "
                  "'fusermount3 -u " + path + "' (or 'umount " + path + "' as root), then serve again";
}

// A mount whose server has gone answers every request with ENOTCONN (its
// attributes may still come from the kernel's cache).
bool server_gone(const std::string& path)
{
    // Only the failure matters: a descriptor that does open is closed at once.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file >= 0) close(file);
    return file < 0 && errno == ENOTCONN;
}

std::string kind_of(mode_t mode)
{
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

std::string mounted_type(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    // realpath fails for a path that cannot be resolved, a stale mount included; the absolute,
    // lexically normal path is compared then.
    const std::string wanted = resolved != nullptr ? resolved : fs::absolute(path).lexically_normal().string();
    std::free(resolved);
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    std::string type;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string field;
        std::string mount_point;
        // Stops after five fields, so mount_point ends as field index 4; a shorter line leaves it
        // as its last field.
        for (int i = 0; i <= kMountPointField && fields >> field; ++i) mount_point = field;
        if (unescape_octal(mount_point) != wanted) continue;
        // Skips the optional fields up to the separator.
        while (fields >> field && field != kFieldsEnd) {
        }
        // The last mount over the path is the one seen there.
        if (fields >> field) type = field;
    }
    return type;
}

MountPoint::MountPoint(std::string path) : path_(std::move(path))
{
    if (path_.empty()) throw setup_error("serve needs the path of the port file");
    struct stat found {};
    if (stat(path_.c_str(), &found) != 0) {
        const int error = errno;
        // stat on a stale mount fails with ENOTCONN, so the path is already known to be stale
        // here.
        if (error == ENOTCONN) throw setup_error(stale_message(path_));
        if (error != ENOENT) throw setup_error("cannot look at " + path_ + ": " + std::strerror(error));
        // O_EXCL fails rather than take over a file that appeared after the stat, so created_
        // marks only a file made here.
        const int made = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kCreatedMode);
        if (made < 0) throw setup_error("cannot create " + path_ + ": " + std::strerror(errno));
        close(made);
        created_ = true;
    } else if (!S_ISREG(found.st_mode)) {
        throw setup_error(path_ + " is " + kind_of(found.st_mode) +
                          ": the port is served as one regular file; give the path of an empty file, or of "
                          "none (it is made, and removed at the end)");
    } else if (const std::string type = mounted_type(path_); !type.empty()) {
        // A mount that refuses an open with ENOTCONN has lost its server; one that answers is
        // live.
        if (server_gone(path_)) throw setup_error(stale_message(path_));
        throw setup_error(path_ + " has a file system mounted on it already (" + type +
                          ", another lptbus serve?): stop that server, or give another path");
    } else if (found.st_size != 0) {
        throw setup_error(path_ + " holds " + std::to_string(found.st_size) +
                          " bytes, which the port would hide while it is served: give the path of an empty "
                          "file, or of none (it is made, and removed at the end)");
    }
    // Built from path_ lexically, without resolving links.
    absolute_ = fs::absolute(path_).lexically_normal().string();
}

MountPoint::~MountPoint()
{
    if (!created_) return;
    // Only the empty file made here, never something put there since.
    struct stat left {};
    // Every condition is checked again, so a file since filled, replaced by another kind or still
    // mounted is left in place.
    if (stat(path_.c_str(), &left) == 0 && S_ISREG(left.st_mode) && left.st_size == 0 && mounted_type(path_).empty()) {
        unlink(path_.c_str());
    }
}

}  // namespace lptbus::tool::serve
