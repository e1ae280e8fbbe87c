// A bench described in words, in the command-line tool's option syntax:
//   "--expanders 0,1 --lcd 0x27:backpack --geometry 20x4 --display-busy"
// One reader for every way a bench is asked for: the tool's --sim, the C
// interface (lptbus_bench_create) and the LPTBUS_BENCH environment variable
// a program finds itself started with under `lptbus sim --`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/config.h"

namespace lptbus::sim {

// The files a bench writes, as messages name them ("cannot write the trace
// file 'x.vcd': ..."), in the tool and in the bench library alike.
inline constexpr std::string_view kTraceFile = "the trace file";
inline constexpr std::string_view kPicture = "the picture";

// What a run asks of the bench besides the hardware: files to write and how
// to report.
struct BenchOutputs {
    std::string trace;        // --trace FILE: every signal, as a VCD
    std::string svg;          // --svg FILE: the display's picture at the end
    std::string report_file;  // --report-file FILE: the report at the end
    bool json = false;        // --report json (else text)
    std::string watch_file;   // --watch-file FILE: the picture, rewritten as it changes
    bool follow_links = false;  // --force: write where a symbolic link at a file's path points
};

struct BenchOptions {
    BenchConfig config;
    BenchOutputs outputs;
    std::string error;  // why the words describe no bench; empty when they do
};

// The defaults are the tool's: the adapter on 0x378, the expander at
// sub-address 0 with a 16x2 display in the classic wiring, 1 us per access.
BenchOptions parse_bench_options(std::string_view words);

// Faults alone, in the same words ("--display-busy --absent 3"), for a
// bench that is running: any other word is an error.
struct FaultOptions {
    Faults faults;
    std::string error;
};
FaultOptions parse_fault_options(std::string_view words);

// "0x3BC", "0X3bc" or "956"; nullopt for anything else (signs, spaces, junk).
std::optional<long long> parse_number(std::string_view text);

// "0,3,5" -> bit mask of sub-addresses; nullopt on a bad or out-of-range item.
std::optional<std::uint8_t> parse_sub_address_list(std::string_view text);

// Words split at spaces; '...' or "..." keep spaces inside one word. A
// quote left open is an error.
struct Words {
    std::vector<std::string> words;
    std::string error;  // empty when the text is whole
};
Words split_words(std::string_view text);

// The word quoted so that split_words gives it back whole.
std::string quote_word(std::string_view word);

}  // namespace lptbus::sim
