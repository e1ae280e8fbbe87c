// What a program's bench left for `lptbus sim`, once the program has ended:
// its report (or the last snapshot of it, when the program ended before the
// bench could finish it), a line from each other process that ran on a
// bench, how the program ended, and the files the user asked for, put in
// place.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "process/child_program.h"

namespace lptbus::tool {

// All of it but the files, on `out`. `report_file` is the one the bench was
// given; `ended` is when the tool saw the program end.
void tell_bench_results(const std::string& report_file, const ProgramEnding& ending,
                        std::filesystem::file_time_type ended, std::ostream& out);

// A file the bench made (`made`), put at `target` under the rules of
// sim/files/output_file.h. Empty, or why it could not be written. One the
// bench never finished leaves the target as it was, which `out` is told.
std::string put_in_place(const std::string& made, const std::string& target, std::string_view what,
                         bool follow_links, std::ostream& out);

}  // namespace lptbus::tool
