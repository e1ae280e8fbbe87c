// Giving up root once the port is open: whom the tool goes back to, in which
// order, and that every failure, root regained included, stops it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "base/errors.h"
#include "fake_identity.h"
#include "hardware/privileges.h"

namespace lptbus::tool::test {
namespace {

using ::testing::HasSubstr;
using Calls = std::vector<std::string>;

constexpr unsigned kRoot = 0;
constexpr unsigned kAnn = 1000;
constexpr unsigned kAnnsGroup = 1001;

void through_sudo(FakeIdentity& who, bool with_name = true)
{
    // SUDO_UID and SUDO_GID name the user 1000 and group 1001 to return to; SUDO_USER is added
    // only when with_name is true, and it decides whether the expected calls start with initgroups
    // (by name) or setgroups (by number).
    who.environment = {{"SUDO_UID", std::to_string(kAnn)}, {"SUDO_GID", std::to_string(kAnnsGroup)}};
    if (with_name) who.environment["SUDO_USER"] = "ann";
}

// One starting identity. The expected calls hold every identity call in order, and ends_as must be
// the real, effective and saved uid afterwards.
struct Start {
    const char* story;
    unsigned real_uid;
    unsigned effective_uid;
    std::function<void(FakeIdentity&)> environment;
    Calls calls;
    unsigned ends_as;
};

// Names each instance by its story in test output instead of printing the raw struct bytes.
void PrintTo(const Start& start, std::ostream* out)
{
    *out << start.story;
}

class DropRoot : public ::testing::TestWithParam<Start> {};

TEST_P(DropRoot, GoesBackToTheInvokingUserForGood)
{
    const Start& s = GetParam();
    // The starting group is root's only when the real uid is root; otherwise it is the user's
    // group 1001.
    FakeIdentity who(s.real_uid, s.real_uid == kRoot ? kRoot : kAnnsGroup);
    who.uid.effective = s.effective_uid;
    // The saved uid starts equal to the effective one, as after an exec of a set-uid program.
    who.uid.saved = s.effective_uid;
    s.environment(who);

    drop_root(who.table());
    // The order matters: groups, then gid, then uid, and last the two probes that must be refused,
    // which show root cannot be regained.
    EXPECT_EQ(who.calls, s.calls);
    EXPECT_EQ(who.uid.real, s.ends_as);
    EXPECT_EQ(who.uid.effective, s.ends_as);
    EXPECT_EQ(who.uid.saved, s.ends_as);
}

const auto kNoSudo = [](FakeIdentity&) {};

// Where there is nobody other than root to return to, or the caller is not root, no call is made
// at all and the uid stays where it began.
INSTANTIATE_TEST_SUITE_P(
    Starts, DropRoot,
    ::testing::Values(
        Start{"sudo", kRoot, kRoot, [](FakeIdentity& who) { through_sudo(who); },
              {"initgroups ann 1001", "setresgid 1001", "setresuid 1000", "setuid 0 refused", "seteuid 0 refused"},
              kAnn},
        Start{"sudo_without_a_user_name", kRoot, kRoot, [](FakeIdentity& who) { through_sudo(who, false); },
              {"setgroups 1001", "setresgid 1001", "setresuid 1000", "setuid 0 refused", "seteuid 0 refused"},
              kAnn},
        Start{"set_uid_root_keeps_the_users_own_groups", kAnn, kRoot, kNoSudo,
              {"setresgid 1001", "setresuid 1000", "setuid 0 refused", "seteuid 0 refused"}, kAnn},
        Start{"real_root_has_nobody_to_go_back_to", kRoot, kRoot, kNoSudo, {}, kRoot},
        Start{"sudo_by_root", kRoot, kRoot,
              [](FakeIdentity& who) { who.environment = {{"SUDO_UID", "0"}, {"SUDO_GID", "0"}}; }, {}, kRoot},
        Start{"a_plain_user_has_nothing_to_give_up", kAnn, kAnn, [](FakeIdentity& who) { through_sudo(who); }, {},
              kAnn}));

struct Failure {
    const char* story;
    std::function<void(FakeIdentity&)> kernel;
    Calls calls;
    const char* message;
};

void PrintTo(const Failure& failure, std::ostream* out)
{
    *out << failure.story;
}

class DropRootFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(DropRootFailure, StopsTheTool)
{
    // Every failure case starts as root through sudo, so without the injected fault the full
    // sequence would run.
    FakeIdentity who(kRoot, kRoot);
    through_sudo(who);
    GetParam().kernel(who);
    try {
        drop_root(who.table());
        // drop_root must throw; returning normally means the tool would carry on.
        ADD_FAILURE() << "the tool went on";
    } catch (const ToolError& error) {
        EXPECT_EQ(error.status(), kExitSetup);
        EXPECT_THAT(error.what(), HasSubstr(GetParam().message));
    }
    // Checked after the catch, so the log proves nothing past the refused step was attempted.
    EXPECT_EQ(who.calls, GetParam().calls);
}

// In root_comes_back the saved uid is kept, so "setuid 0" succeeds instead of being refused, and
// that success is the error. A non-numeric SUDO_UID fails before any call.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropRootFailure,
    ::testing::Values(
        Failure{"groups_refused", [](FakeIdentity& who) { who.refusals["initgroups"] = ENOMEM; },
                {"initgroups ann 1001 refused"},
                "cannot give up root after opening the port (initgroups ann: Cannot allocate memory); stopping"},
        Failure{"gid_refused", [](FakeIdentity& who) { who.refusals["setresgid"] = EPERM; },
                {"initgroups ann 1001", "setresgid 1001 refused"}, "(setresgid 1001: Operation not permitted)"},
        Failure{"uid_refused", [](FakeIdentity& who) { who.refusals["setresuid"] = EAGAIN; },
                {"initgroups ann 1001", "setresgid 1001", "setresuid 1000 refused"},
                "(setresuid 1000: Resource temporarily unavailable)"},
        Failure{"root_comes_back", [](FakeIdentity& who) { who.setresuid_keeps_saved = true; },
                {"initgroups ann 1001", "setresgid 1001", "setresuid 1000", "setuid 0"},
                "root could be regained after going back to uid 1000; stopping"},
        Failure{"sudo_uid_is_no_number", [](FakeIdentity& who) { who.environment["SUDO_UID"] = "ann"; }, {},
                "SUDO_UID is 'ann', not a number"}));

}  // namespace
}  // namespace lptbus::tool::test
