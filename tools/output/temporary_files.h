// The temporary files the tool has open beside the files it writes, removed
// when a signal (Ctrl-C, a kill, a hang-up, a closed pipe) ends the tool
// before they were put in place: an interrupted run leaves no hidden file.
#pragma once

#include <string>

namespace lptbus::tool {

class TemporaryFiles {
public:
    // The first add sets up the signal handlers.
    void add(const std::string& path);
    void remove(const std::string& path);
};

TemporaryFiles& temporaries();

}  // namespace lptbus::tool
