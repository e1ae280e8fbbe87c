#include "hardware/privileges.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"

namespace lptbus::tool {

namespace {

constexpr uid_t kRoot = 0;

struct Invoker {
    uid_t uid;
    gid_t gid;
    bool through_sudo;
    const char* name;  // sudo's SUDO_USER, when it set one
};

template <typename Id>
Id sudo_id(const IdentityCalls& calls, const char* variable)
{
    const char* text = calls.getenv(variable);
    const std::string_view value = text != nullptr ? text : "";
    Id id{};
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), id);
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
        throw setup_error(std::string("running as root through sudo, but ") + variable + " is '" +
                          std::string(value) + "', not a number: cannot tell whose rights to go back to; stopping");
    }
    return id;
}

std::optional<Invoker> invoker(const IdentityCalls& calls)
{
    if (calls.geteuid() != kRoot) return std::nullopt;
    const uid_t real = calls.getuid();
    if (real != kRoot) return Invoker{real, calls.getgid(), false, nullptr};  // set-uid root
    if (calls.getenv("SUDO_UID") == nullptr) return std::nullopt;           // root itself
    const auto uid = sudo_id<uid_t>(calls, "SUDO_UID");
    if (uid == kRoot) return std::nullopt;
    return Invoker{uid, sudo_id<gid_t>(calls, "SUDO_GID"), true, calls.getenv("SUDO_USER")};
}

void must(int result, const std::string& step)
{
    if (result == 0) return;
    throw setup_error("cannot give up root after opening the port (" + step + ": " + std::strerror(errno) +
                      "); stopping");
}

}  // namespace

void drop_root(const IdentityCalls& calls)
{
    const std::optional<Invoker> user = invoker(calls);
    if (!user) return;
    const std::string to_gid = std::to_string(user->gid);
    const std::string to_uid = std::to_string(user->uid);

    // sudo left root's supplementary groups in place; a set-uid start never
    // changed the user's own.
    if (user->through_sudo) {
        if (user->name != nullptr) {
            must(calls.initgroups(user->name, user->gid), std::string("initgroups ") + user->name);
        } else {
            must(calls.setgroups(1, &user->gid), "setgroups " + to_gid);
        }
    }
    // The gid first: once the uid is gone, so is the right to change it.
    must(calls.setresgid(user->gid, user->gid, user->gid), "setresgid " + to_gid);
    must(calls.setresuid(user->uid, user->uid, user->uid), "setresuid " + to_uid);

    if (calls.setuid(kRoot) == 0 || calls.seteuid(kRoot) == 0) {
        throw setup_error("root could be regained after going back to uid " + to_uid + "; stopping");
    }
}

}  // namespace lptbus::tool
