#include "identity_calls.h"

#include <grp.h>
#include <unistd.h>

#include <cstdlib>

namespace lptbus::tool {

const IdentityCalls& system_identity()
{
    static constexpr IdentityCalls kSystem = {
        ::getuid,     ::geteuid,
        ::getgid,     [](const char* name) -> const char* { return std::getenv(name); },
        ::initgroups, ::setgroups,
        ::setresgid,  ::setresuid,
        ::setuid,     ::seteuid,
    };
    return kSystem;
}

}  // namespace lptbus::tool
