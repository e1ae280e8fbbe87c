// The version a host compiles against is the one the library reports, and
// the one the build gives the package and the SONAME.
#include <gtest/gtest.h>

#include <string>

#include "lptbus.h"

namespace {

TEST(Version, LibraryHeaderAndBuildAgree)
{
    EXPECT_EQ(lptbus_version(), LPTBUS_VERSION_NUMBER);
    EXPECT_EQ(LPTBUS_VERSION_NUMBER,
              LPTBUS_VERSION_MAJOR * 10000 + LPTBUS_VERSION_MINOR * 100 + LPTBUS_VERSION_PATCH);
    const std::string from_header = std::to_string(LPTBUS_VERSION_MAJOR) + "." +
                                    std::to_string(LPTBUS_VERSION_MINOR) + "." +
                                    std::to_string(LPTBUS_VERSION_PATCH);
    EXPECT_EQ(from_header, LPTBUS_PROJECT_VERSION);
}

}  // namespace
