/*
 * Turns a line of option words into a BenchConfig and output settings, or into the first error
 * met. split_words cuts the text into words, honouring quotes. Reader then walks the words one at
 * a time: it looks each up in the option table and, by its name or value kind, hands it to helpers
 * that parse numbers, sub-address masks, device lists, display choices and port addresses into the
 * shared BenchOptions. Reading stops at the first non-empty error. Only a line that reads through
 * without error, is not fault-only and still has a display gets the display's expander fitted
 * afterwards. parse_fault_options runs the same reader but refuses any option outside the Fault
 * group.
 */
#include "sim/options/bench_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>

#include "sim/options/bench_option_table.h"
#include "sim/devices/device_registry.h"
#include "sim/display/wiring.h"

namespace lptbus::sim {

namespace {

constexpr int kHexBase = 16;
constexpr int kDecimalBase = 10;
constexpr long long kHighestAddress = 0x7F;
constexpr std::uint16_t kLpt1 = 0x378;
constexpr std::uint16_t kLpt2 = 0x278;
constexpr std::uint16_t kLptMono = 0x3BC;

// Writes at least two hex digits: 7 gives "0x07" and 0x48 gives "0x48".
std::string hex(long long value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02llx", value);
    return text;
}

// TEXT in single quotes, built by appending: GCC 12 at -O3 mistakes a
// literal prefixed to a temporary string for an overlapping copy.
std::string quoted(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    out += text;
    out += '\'';
    return out;
}

// One NAME@ADDRESS[:SETTING] of --device; an error text, or empty.
std::string device_item(std::string_view item, DevicePlacement& placement)
{
    // The item is split at its first '@', and an item without one is refused before any lookup.
    // Everything after the first ':' in the address part goes whole into variant, unparsed:
    // "lm75@0x48:temp=23.5" gives the variant "temp=23.5" and the address text "0x48".
    const auto at = item.find('@');
    if (at == std::string_view::npos) return quoted(item) + " is not NAME@ADDRESS, e.g. lm75@0x48";
    const std::string_view name = item.substr(0, at);
    std::string_view address_text = item.substr(at + 1);
    if (const auto colon = address_text.find(':'); colon != std::string_view::npos) {
        placement.variant = std::string(address_text.substr(colon + 1));
        address_text = address_text.substr(0, colon);
    }
    const DeviceType* type = find_device_type(name);
    // Types flagged on_pins are refused with the same message as unknown names.
    if (type == nullptr || type->on_pins) return std::string("no bus device called ").append(quoted(name));
    const auto address = parse_number(address_text);
    if (!address || *address > kHighestAddress) {
        return quoted(address_text) + " is not a 7-bit address 0x00-0x7F";
    }
    // Besides being 7-bit, the address must lie inside the type's own window from its registry
    // entry.
    if (*address < type->lowest_address || *address > type->highest_address) {
        return std::string(name) + " cannot sit at " + hex(*address);
    }
    // Type and address are set only once every check has passed.
    placement.type = std::string(name);
    placement.address = static_cast<std::uint8_t>(*address);
    return {};
}

std::string device_list(std::string_view text, std::vector<DevicePlacement>& devices)
{
    // Each comma-separated item is read in turn. An address that repeats one already in the list
    // is an error, and that includes devices from an earlier --device. A trailing comma or an
    // empty item reaches device_item as "" and fails for lacking '@'.
    while (true) {
        const auto comma = text.find(',');
        DevicePlacement placement;
        if (std::string error = device_item(text.substr(0, comma), placement); !error.empty()) return error;
        for (const DevicePlacement& other : devices) {
            if (other.address == placement.address) return "two devices at " + hex(placement.address);
        }
        devices.push_back(std::move(placement));
        if (comma == std::string_view::npos) return {};
        text.remove_prefix(comma + 1);
    }
}

// --lcd ADDRESS[:WIRING][:ROM]: the display hangs on that expander with that
// wiring; the character ROM is the library's business, not the glass's.
std::string display_choice(std::string_view text, BenchConfig& config)
{
    const auto colon = text.find(':');
    // The address ends at the first ':'; with no colon, substr takes the whole text. Every later
    // ':'-separated part must be a wiring that find_wiring knows, or a ROM name a00/a02 in either
    // case, which is accepted and not stored. The wiring is reset to classic first, so "--lcd
    // 0x27" after "--lcd 0x27:backpack" returns to classic, and when several wirings are given the
    // last one wins.
    const auto address = parse_number(text.substr(0, colon));
    if (!address || *address > kHighestAddress) return quoted(text) + " is not ADDRESS[:WIRING]";
    config.display_expander = static_cast<std::uint8_t>(*address);
    config.display_wiring = "classic";
    std::string_view rest = colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
    while (!rest.empty()) {
        const auto next = rest.find(':');
        const std::string_view part = rest.substr(0, next);
        if (find_wiring(part) != nullptr) {
            config.display_wiring = std::string(part);
        } else if (part != "a00" && part != "a02" && part != "A00" && part != "A02") {
            return quoted(part) + " is no wiring (classic, backpack) or ROM (a00, a02)";
        }
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
    }
    return {};
}

// The display's expander is fitted: a classic one by sub-address, any other
// as a PCF8574 unless --device put something there.
void fit_display_expander(BenchConfig& config)
{
    // A display at kClassicExpanderBase + 3 sets bit 3 of the expander mask. An address below the
    // base gives a negative sub_address, and one past the classic range gives one too large; both
    // fall through to the device list.
    const int sub_address = config.display_expander - kClassicExpanderBase;
    if (sub_address >= 0 && sub_address < kClassicExpanderCount) {
        config.expanders = static_cast<std::uint8_t>(config.expanders | (1u << sub_address));
        return;
    }
    // A device already at that address, of any type, counts as the display's expander; otherwise a
    // pcf8574 with an empty variant is added.
    for (const DevicePlacement& device : config.devices) {
        if (device.address == config.display_expander) return;
    }
    config.devices.push_back({"pcf8574", config.display_expander, ""});
}

// The switches that set a fault (sim/options/bench_option_table.h has every option).
struct FaultSwitch {
    std::string_view name;
    bool Faults::*member;
};

// Only these six switches set a Faults flag. --no-lcd and --force are handled by name in
// Reader::one, so a fault switch added to the table takes effect only once it also has a row here.
constexpr std::array<FaultSwitch, 6> kFaultSwitches = {{
    {"--no-adapter", &Faults::adapter_absent},
    {"--broken-loopback", &Faults::loopback_broken},
    {"--status-ff", &Faults::status_reads_ff},
    {"--scl-stuck-low", &Faults::scl_stuck_low},
    {"--sda-stuck-low", &Faults::sda_stuck_low},
    {"--display-busy", &Faults::display_busy_forever},
}};

std::string unknown_option(const std::string& word)
{
    if (word.starts_with("-")) return "unknown option " + word;
    return quoted(word) + " is not an option (they start with --)";
}

// A file's name: an empty one names no file.
std::string file_name(std::string& into, std::string_view what, const std::string& value)
{
    if (value.empty()) return std::string(what).append(" needs a file name, not an empty one");
    into = value;
    return {};
}

// Reads the split words in one pass. next_ is the index of the next unread word: it moves by one
// for a switch or an inline value, and by two when the value is the following word.
class Reader {
public:
    // faults_only: every word must name a fault.
    Reader(std::string_view words, bool faults_only) : split_(split_words(words)), faults_only_(faults_only) {}

    BenchOptions read()
    {
        BenchOptions options;
        // The expander mask starts empty, so only --expanders and fit_display_expander set bits in
        // it.
        options.config.expanders = 0;
        // A quote error from splitting stops the loop before any word is read.
        options.error = split_.error;
        while (next_ < words_.size() && options.error.empty()) options.error = one(options);
        // Fitting waits until every word has been read, so a --no-lcd, --lcd or --device counts
        // wherever it appears. A fault-only read never changes the hardware.
        if (options.error.empty() && options.config.display && !faults_only_) fit_display_expander(options.config);
        return options;
    }

private:
    std::string one(BenchOptions& options)
    {
        BenchConfig& config = options.config;
        // Taken by copy, because it is cut short below when it holds '='.
        std::string word = words_[next_++];
        std::string value;
        // --name=value is --name value.
        if (const auto equals = word.find('='); word.starts_with("--") && equals != std::string::npos) {
            value = word.substr(equals + 1);
            word.resize(equals);
            inline_value_ = true;
        } else {
            inline_value_ = false;
        }
        const BenchOption* option = find_bench_option(word);
        if (option == nullptr) return unknown_option(word);
        // Checked before any value is taken, so a non-fault option is refused even when its value
        // is missing.
        if (faults_only_ && option->group != OptionGroup::Fault) return quoted(word) + " is no fault";
        if (option->value == OptionValue::None) {
            if (inline_value_) return word + " takes no value";
            for (const FaultSwitch& fault : kFaultSwitches) {
                if (word == fault.name) config.faults.*fault.member = true;
            }
            if (word == "--no-lcd") config.display = false;
            if (word == "--force") options.outputs.follow_links = true;
            return {};
        }
        if (!inline_value_) {
            // A value-taking option at the end of the words is an error. Otherwise the next word
            // is taken as the value whatever it is, even one starting with "--".
            if (next_ >= words_.size()) return word + " needs a value";
            value = words_[next_++];
        }
        if (word == "--expanders") {
            const auto mask = parse_sub_address_list(value);
            if (!mask) return "--expanders: '" + value + "' is not a list of sub-addresses 0-7";
            config.expanders = *mask;
        } else if (word == "--absent" || word == "--nack-data") {
            const auto mask = parse_sub_address_list(value);
            if (!mask) return word + ": '" + value + "' is not a list of sub-addresses 0-7";
            (word == "--absent" ? config.faults.absent_expanders : config.faults.nack_data_expanders) = *mask;
        } else if (word == "--device") {
            // Devices build up across repeated --device options, since device_list appends to
            // config.devices and checks each new address against all earlier ones.
            if (std::string error = device_list(value, config.devices); !error.empty()) return "--device: " + error;
        } else if (word == "--lcd") {
            if (std::string error = display_choice(value, config); !error.empty()) return "--lcd: " + error;
        } else if (word == "--geometry") {
            const auto geometry = Geometry::parse(value);
            if (!geometry) return "--geometry: '" + value + "' is not one of " + Geometry::names_phrase();
            config.geometry = *geometry;
        } else if (word == "--adapter-port") {
            return adapter_port(value, config);
        } else if (option->value == OptionValue::Number) {
            return count(*option, value, config);
        } else if (word == "--trace") {
            return file_name(options.outputs.trace, kTraceFile, value);
        } else if (word == "--svg") {
            return file_name(options.outputs.svg, kPicture, value);
        } else if (word == "--report-file") {
            return file_name(options.outputs.report_file, "the report", value);
        } else if (word == "--watch-file") {
            return file_name(options.outputs.watch_file, "the watched picture", value);
        } else if (word == "--report") {
            if (value != "text" && value != "json") return "--report: '" + value + "' is not text or json";
            // A later --report overrides an earlier one.
            options.outputs.json = value == "json";
        }
        return {};
    }

    static std::string adapter_port(const std::string& value, BenchConfig& config)
    {
        const auto port = parse_number(value);
        // Every port is reset before the value is checked: 0x378 becomes an empty port and the
        // other two absent, then the chosen port gets the adapter. For example, 0x278 leaves 0x378
        // as an empty port.
        config.port_378 = PortFitting::Empty;
        config.port_278 = PortFitting::Absent;
        config.port_3bc = PortFitting::Absent;
        if (port == kLpt1) {
            config.port_378 = PortFitting::Adapter;
        } else if (port == kLpt2) {
            config.port_278 = PortFitting::Adapter;
        } else if (port == kLptMono) {
            config.port_3bc = PortFitting::Adapter;
        } else {
            return "--adapter-port: '" + value + "' is not 0x378, 0x278 or 0x3BC";
        }
        return {};
    }

    static std::string count(const BenchOption& option, const std::string& value, BenchConfig& config)
    {
        const auto n = parse_number(value);
        const std::string_view word = option.name;
        // The limits come from the table row: for --sda-held-clocks, "2000000" fails with "... is
        // not a number 0-1000000".
        if (!n || *n < option.lowest || *n > option.highest) {
            return std::string(word) + ": '" + value + "' is not a number " + range_text(option);
        }
        // Any Number option not named here lands in sda_held_for_clocks; the table has exactly
        // three Number rows, and that one is the third.
        if (word == "--access-ns") {
            config.access_ns = static_cast<std::uint64_t>(*n);
        } else if (word == "--scl-stretch-ns") {
            config.faults.scl_stretch_ns = static_cast<std::uint64_t>(*n);
        } else {
            config.faults.sda_held_for_clocks = static_cast<unsigned>(*n);
        }
        return {};
    }

    Words split_;
    // Declared after split_, so it binds to words that already exist. A copy of a Reader would
    // still refer to the original's split_.
    const std::vector<std::string>& words_ = split_.words;
    bool faults_only_;
    std::size_t next_ = 0;
    bool inline_value_ = false;
};

}  // namespace

std::optional<long long> parse_number(std::string_view text)
{
    int base = kDecimalBase;
    // The 0x prefix needs at least one digit after it: "0x" alone is read as decimal and fails at
    // the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = kHexBase;
        text.remove_prefix(2);
    }
    // Refusing both signs keeps "-1" and "0x-1" out.
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Trailing junk such as "12ab" fails, and so does a value too large for long long.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::uint8_t> parse_sub_address_list(std::string_view text)
{
    // "0,3,5" sets bits 0, 3 and 5, giving the mask 0x29, and repeated items do no harm. Empty
    // text gives mask 0, while a trailing comma ("3,") or an empty item ("3,,5") is refused.
    unsigned mask = 0;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const auto item = parse_number(text.substr(0, comma));
        // Bounding the item by kClassicExpanderCount keeps the shift inside the mask.
        if (!item || *item >= kClassicExpanderCount) return std::nullopt;
        mask |= 1u << *item;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
        if (text.empty()) return std::nullopt;
    }
    return static_cast<std::uint8_t>(mask);
}


BenchOptions parse_bench_options(std::string_view words)
{
    return Reader(words, false).read();
}

FaultOptions parse_fault_options(std::string_view words)
{
    BenchOptions options = Reader(words, true).read();
    // Only the faults and the error are returned; nothing else in the config is looked at.
    return {options.config.faults, std::move(options.error)};
}

Words split_words(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    char quote = 0;
    // Quotes may open mid-word and join their neighbours: ab'c d'e gives the one word "abc de",
    // and '' gives one empty word, since opening a quote sets in_word. Inside quotes nothing is
    // special and there are no escapes; outside, only space, tab and newline separate words.
    for (const char c : text) {
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            in_word = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word) words.push_back(std::move(word));
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    // An unclosed quote throws away every word read so far.
    if (quote != 0) return {{}, std::string("a quote (") + quote + ") is never closed"};
    if (in_word) words.push_back(std::move(word));
    return {std::move(words), {}};
}

std::string quote_word(std::string_view word)
{
    // An empty word is quoted too, so it comes back as '' instead of vanishing.
    const bool plain = !word.empty() && word.find_first_of(" \t\n'\"") == std::string_view::npos;
    if (plain) return std::string(word);
    // A single quote inside closes, gives it double-quoted, and reopens.
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            // it's becomes 'it'"'"'s', which split_words reads back as it's.
            quoted += "'\"'\"'";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace lptbus::sim
