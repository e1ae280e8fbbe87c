// A folder only this user can use, for the files a program's bench leaves
// for `lptbus sim`; removed with all in it when the run ends, signals
// passed on to the program included.
#pragma once

#include <filesystem>
#include <string>

namespace lptbus::tool {

class PrivateFolder {
public:
    // A setup error when none can be made.
    PrivateFolder();
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace lptbus::tool
