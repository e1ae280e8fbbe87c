#include "fake_identity.h"

#include <cerrno>

namespace lptbus::tool::test {

namespace {

FakeIdentity* current = nullptr;

constexpr unsigned kRoot = 0;

bool holds(const Ids& ids, unsigned id)
{
    return ids.real == id || ids.effective == id || ids.saved == id;
}

const IdentityCalls kFakeIdentity = {
    [] { return static_cast<uid_t>(current->uid.real); },
    [] { return static_cast<uid_t>(current->uid.effective); },
    [] { return static_cast<gid_t>(current->gid.real); },
    [](const char* name) { return current->getenv(name); },
    [](const char* user, gid_t group) {
        return current->change("initgroups", std::string(user) + " " + std::to_string(group));
    },
    [](std::size_t count, const gid_t* groups) {
        return current->change("setgroups", count == 1 ? std::to_string(groups[0]) : std::to_string(count) + " groups");
    },
    [](gid_t real, gid_t, gid_t) {
        const int result = current->change("setresgid", std::to_string(real));
        return result != 0 ? result : current->set_ids(current->gid, real, false);
    },
    [](uid_t real, uid_t, uid_t) {
        const int result = current->change("setresuid", std::to_string(real));
        return result != 0 ? result : current->set_ids(current->uid, real, current->setresuid_keeps_saved);
    },
    [](uid_t) { return current->become_root("setuid", false); },
    [](uid_t) { return current->become_root("seteuid", true); },
};

}  // namespace

FakeIdentity::FakeIdentity(unsigned user, unsigned group) : uid{user, user, user}, gid{group, group, group}
{
    current = this;
}

FakeIdentity::~FakeIdentity()
{
    current = nullptr;
}

const IdentityCalls& FakeIdentity::table() const
{
    return kFakeIdentity;
}

const char* FakeIdentity::getenv(const char* name) const
{
    const auto entry = environment.find(name);
    return entry == environment.end() ? nullptr : entry->second.c_str();
}

// Logs the call; its refusal, if the test gave one, or the rule that only
// root changes groups.
int FakeIdentity::change(const std::string& call, const std::string& argument)
{
    const auto refusal = refusals.find(call);
    const bool refused = refusal != refusals.end() || (uid.effective != kRoot && call.ends_with("groups"));
    log->push_back(call + " " + argument + (refused ? " refused" : ""));
    if (!refused) return 0;
    errno = refusal != refusals.end() ? refusal->second : EPERM;
    return -1;
}

int FakeIdentity::set_ids(Ids& ids, unsigned to, bool keep_saved)
{
    if (uid.effective != kRoot && !holds(ids, to)) {
        errno = EPERM;
        return -1;
    }
    ids = Ids{to, to, keep_saved ? ids.saved : to};
    return 0;
}

int FakeIdentity::become_root(const char* call, bool effective_only)
{
    const bool allowed = uid.effective == kRoot || holds(uid, kRoot);
    log->push_back(std::string(call) + " 0" + (allowed ? "" : " refused"));
    if (!allowed) {
        errno = EPERM;
        return -1;
    }
    // setuid sets all three only for a process that is root already.
    const bool all = !effective_only && uid.effective == kRoot;
    uid = all ? Ids{kRoot, kRoot, kRoot} : Ids{uid.real, kRoot, uid.saved};
    return 0;
}

}  // namespace lptbus::tool::test
