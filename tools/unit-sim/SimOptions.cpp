/*
 * Turns the argument list into a SimOptions and holds the usage and help texts. Two tables, one of
 * options with a value and one of flags, map each name to a setter. parse() first uses their names
 * to split the arguments, then runs the setters in the order the options were given, and last
 * checks the combinations that no single setter can judge. Bad input found here ends in a
 * std::invalid_argument, so the caller gets either a complete set of options or none.
 */
#include "SimOptions.h"

#include "cli/CommandOptions.h"

#include <charconv>
#include <functional>
#include <map>
#include <stdexcept>

namespace {

// Reads the whole of `text` as a decimal number between `low` and `high`, both included. `option`
// serves only to name the culprit in the message. std::from_chars ignores the locale and takes
// neither leading blanks nor a plus sign, so " 5" and "+5" are refused.
long long number(const std::string& option, const std::string& text, long long low, long long high)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // All the tests are needed. On empty or overflowing text `value` stays 0, which is in range
    // for every option below, so only `error` tells. "12x" gives 12 without an error, but `end`
    // stops at the x. "-5" is read in full and fails the lower limit.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw std::invalid_argument(option + " needs a whole number from " + std::to_string(low) + " to "
                                    + std::to_string(high) + ", not '" + text + "'");
    return value;
}

int smallNumber(const std::string& option, const std::string& text, int low, int high)
{
    // The cast loses nothing: both limits are int, and number() has thrown for anything outside
    // them.
    return static_cast<int>(number(option, text, low, high));
}

using ValueSetter = std::function<void(SimOptions&, const std::string& option, const std::string& value)>;
using FlagSetter = std::function<void(SimOptions&)>;

// The options that take a value. Each setter gets the option's name too, so that number() can put
// it in its message. A setter that runs twice overwrites the earlier value, except for --fault,
// which appends and so keeps the faults in the order given.
const std::map<std::string, ValueSetter>& valueOptions()
{
    // In milliseconds, 60 * 60 * 1000; the upper limit for the report interval, the pauses before
    // and after a fault, and the drain time.
    constexpr int Hour = 3600000;
    // Built on the first call and kept, so the returned reference stays valid and later calls cost
    // only a lookup. The limit 1LL << 62 still fits a long long, and as the lower limit is 0, the
    // cast of the random start to unsigned keeps its value.
    static const std::map<std::string, ValueSetter> options{
        {"--link", [](SimOptions& o, const std::string&, const std::string& v) { o.linkPath = v; }},
        {"--device", [](SimOptions& o, const std::string&, const std::string& v) { o.devicePath = v; }},
        {"--interval-ms", [](SimOptions& o, const std::string& n, const std::string& v) { o.intervalMs = smallNumber(n, v, 0, Hour); }},
        {"--count", [](SimOptions& o, const std::string& n, const std::string& v) { o.count = number(n, v, 0, 1LL << 62); }},
        {"--setting", [](SimOptions& o, const std::string& n, const std::string& v) { o.settingPercent = smallNumber(n, v, 0, 100); }},
        {"--fault", [](SimOptions& o, const std::string&, const std::string& v) { o.faults.push_back(Fault::parse(v)); }},
        {"--random-faults", [](SimOptions& o, const std::string& n, const std::string& v) { o.randomFaultPercent = smallNumber(n, v, 0, 100); }},
        {"--random-start", [](SimOptions& o, const std::string& n, const std::string& v) { o.randomStart = static_cast<std::uint64_t>(number(n, v, 0, 1LL << 62)); }},
        {"--fault-gap-ms", [](SimOptions& o, const std::string& n, const std::string& v) { o.faultGapMs = smallNumber(n, v, 0, Hour); }},
        {"--recover-ms", [](SimOptions& o, const std::string& n, const std::string& v) { o.recoverMs = smallNumber(n, v, 0, Hour); }},
        {"--drain-ms", [](SimOptions& o, const std::string& n, const std::string& v) { o.drainMs = smallNumber(n, v, 0, Hour); }},
    };
    return options;
}

// The options without a value. --quiet and --verbose set the same field, so the one applied last
// wins. --help and --version are only recorded; the caller has to act on them.
const std::map<std::string, FlagSetter>& flagOptions()
{
    static const std::map<std::string, FlagSetter> options{
        {"--wait-for-reader", [](SimOptions& o) { o.waitForReader = true; }},
        {"--quiet", [](SimOptions& o) { o.verbosity = SimOptions::Verbosity::Quiet; }},
        {"--verbose", [](SimOptions& o) { o.verbosity = SimOptions::Verbosity::Verbose; }},
        {"--help", [](SimOptions& o) { o.showHelp = true; }},
        {"--version", [](SimOptions& o) { o.showVersion = true; }},
    };
    return options;
}

// Can run only after all options are applied, since --device may come before or after the options
// it excludes. `linkGiven` is passed separately because linkPath has a default, so its content
// does not show whether the user asked for a link.
void checkCombination(const SimOptions& options, bool linkGiven)
{
    if (options.devicePath.empty())
        return;
    if (linkGiven)
        throw std::invalid_argument("--link and --device exclude each other: a device needs no link");
    // Readers are noticed through the watch that UnitLine sets on a pseudo-terminal only; a device
    // gives no sign that someone has opened its far end.
    if (options.waitForReader)
        throw std::invalid_argument("--wait-for-reader works only on the pseudo-terminal, not with --device");
}

} // namespace

SimOptions SimOptions::parse(const std::vector<std::string>& arguments)
{
    // Filled from the same tables that are searched below, so an option added to one of them is
    // known here without further change. The second field is empty for a flag and a text for an
    // option with a value.
    std::vector<KnownOption> known;
    for (const auto& [name, setter] : flagOptions())
        known.push_back({name, ""});
    for (const auto& [name, setter] : valueOptions())
        known.push_back({name, "a value"});
    // Reports a problem as text in `error`, which is turned into an exception so that it reaches
    // the caller in the same way as a bad value.
    const CommandWords words = ReadCommandWords(arguments, known);
    if (!words.error.empty())
        throw std::invalid_argument(words.error);
    if (!words.arguments.empty())
        throw std::invalid_argument("unexpected argument " + words.arguments.front());
    // Starts with the defaults from the struct; options not given keep them.
    SimOptions options;
    bool linkGiven = false;
    for (const GivenOption& option : words.options) {
        if (const auto flag = flagOptions().find(option.name); flag != flagOptions().end())
            flag->second(options);
        else
            valueOptions().at(option.name)(options, option.name, option.value);
        linkGiven = linkGiven || option.name == "--link";
    }
    checkCombination(options, linkGiven);
    return options;
}

std::string SimOptions::usageLine()
{
    return "Usage: quenmark-unit-sim [OPTION]...\n";
}

// The limits and defaults in this text are typed by hand. They have to be changed together with
// valueOptions(), the initial values in SimOptions and the table of fault kinds: "1..29, default
// 14" for lost-byte, for example, stands in that table too.
std::string SimOptions::helpText()
{
    // A raw string: line breaks and indentation are output as they stand, and a comment put inside
    // it would become part of the help.
    return usageLine() + R"(Simulates the HF heating power unit on a serial line: sends 29-byte reports
(DC voltage, DC current, HF current, output setting, frequency, two
temperatures, two status bytes, CR, LF) and takes single bytes 0..100 from
the send console as its output setting.

Line:
  --link PATH          make a pseudo-terminal and keep a symbolic link to it
                       at PATH (default /tmp/quenmark-unit); give PATH to
                       Quenmark as the device of its port
  --device PATH        use this serial device instead (38400 8N1, raw), or
                       connect to this UNIX socket (a virtual machine's
                       emulated serial line)
  --wait-for-reader    send nothing until someone opens the link
                       While nobody has the link open, what is sent is
                       dropped, as on a cable that nobody listens to.

Reports:
  --interval-ms N      one report every N ms (default 100); 0: as fast as
                       the reader takes them
  --count N            stop after N good reports (default: run until Ctrl-C)
  --setting P          output setting in percent at start (default 50)

Faults:
  --fault KIND[:N]     send this fault; may be given many times. Faults are
                       sent in the order given, one after each good report,
                       and never after the last one, so every fault is
                       followed by a good report.
  --random-faults P    after each good report, a random fault with a chance
                       of P percent (default 0)
  --random-start N     start value of the pseudo-random sequence (default 1);
                       the same value gives the same reports and faults
  --fault-gap-ms N     quiet time before a fault's bytes (default 50), so that
                       they arrive apart from the report before them
  --recover-ms N       pause after a fault's bytes (default 500). The receiver
                       drops a broken line at its line feed, and one without
                       a line feed by its 300 ms time-out, which runs from
                       the line's first bytes. Below 300, bytes without a
                       line feed run into the next good report, which is
                       lost with them ("spoiled"). Keep this at 0 or well
                       above 300: near 300 either may happen.

  Fault kinds, and what the receiver records for each:
  lost-byte[:P]        a report without its byte at position P (1..29,
                       default 14): one TimeOut, no good report lost; at 29
                       the line feed is lost, and the next report is
                       spoiled as after stray bytes
  extra-byte[:P]       a report with its byte at position P (1..28, default
                       14) sent twice, 30 bytes: one TimeOut, none lost
  stray-bytes[:K]      K printable bytes between two reports (1..100,
                       default 5): one TimeOut; the next report is spoiled
                       if the pause after them is below 300 ms
  burst[:M]            M good reports in one write (2..100, default 5): all M
                       received, no TimeOut
  silence[:S]          nothing for S ms (default 2000): no TimeOut, the
                       interval between two reports grows
  garbage[:N]          N random bytes, no line feed among them (1..1000,
                       default 200): one TimeOut; the next report is
                       spoiled as after stray bytes

Output:
  --quiet              print only the link line and the summary
  --verbose            also print every report sent and every byte received
  --drain-ms N         at the end, wait up to N ms (default 2000) until the
                       reader has taken the last bytes
  --version            show the version and the licence
  -h, --help           show this text

Standard output starts with "link PATH -> DEVICE" (or "device PATH") once the
line is ready and ends with one summary line:
  sent reports=R good=G faulty=F timeouts=T spoiled=S lost-byte=..
       extra-byte=.. stray-bytes=.. burst=.. silence=.. garbage=.. bytes=B
       received=N setting=P
R counts every report-shaped line, G the good reports (bursts included), F
the broken reports (lost-byte and extra-byte), T the TimeOuts the receiver
must record, S the good reports among G that the receiver must lose with
the broken bytes they ran into, B the bytes written, N the bytes received,
P the output setting.
Ctrl-C, SIGTERM or SIGHUP ends after the current write (a write that waits
for a reader who has stopped reading is given up), removes the link and
prints the summary; the exit status is then 0.
)";
}
