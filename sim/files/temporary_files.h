// The temporary files open beside the files being written, so that a
// process that ends before putting them in place leaves no hidden file.
// The tool removes them when a signal (Ctrl-C, a kill, a hang-up, a closed
// pipe) ends it; a process bench, which must not take over its program's
// signals, removes them from its own handler of a fatal signal.
#pragma once

#include <string>

namespace lptbus::files {

class TemporaryFiles {
public:
    // After this, the first add sets up handlers of the ending signals that
    // remove the files and end the process as the signal would have.
    void remove_on_ending_signals();
    void add(const std::string& path);
    void remove(const std::string& path);
    // Unlinks every file added and not removed; safe in a signal handler.
    void remove_all_now();
    // Forgets them all without unlinking: in a copy of the process made by
    // fork(), they are the parent's.
    void forget_all();
};

TemporaryFiles& temporaries();

}  // namespace lptbus::files
