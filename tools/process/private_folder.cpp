#include "process/private_folder.h"

#include <cstdlib>

#if defined(_WIN32)
#  include <random>
#endif

#include "base/errors.h"

namespace lptbus::tool {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNamePrefix = "lptbus-sim-";

}  // namespace

PrivateFolder::PrivateFolder()
{
#if defined(_WIN32)
    constexpr int kAttempts = 100;
    std::random_device random;
    for (int attempt = 0; attempt < kAttempts && path_.empty(); ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / (kNamePrefix + std::to_string(random()));
        if (fs::create_directory(candidate)) path_ = candidate;
    }
#else
    std::string name = (fs::temp_directory_path() / kNamePrefix).string() + "XXXXXX";
    if (mkdtemp(name.data()) != nullptr) path_ = name;
#endif
    if (path_.empty()) throw setup_error("cannot make a temporary folder for the bench's report");
}

PrivateFolder::~PrivateFolder()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace lptbus::tool
