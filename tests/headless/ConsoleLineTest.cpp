// The headless program's lines on a real file standing in for standard
// error, with and without systemd's word that it goes to the journal, and
// the priority each event's line carries.
#include "headless/ConsoleLine.h"
#include "headless/HeadlessConsole.h"
#include "monitor/Event.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// Checks the two halves of a console line's priority: when it is written, and which one an event
// gets. The parameterised test writes one line to a temporary file with JOURNAL_STREAM naming that
// file, naming another stream or unset, and compares the whole file; the "<n>" prefix is expected
// only in the first situation. That variable belongs to the whole process, so the test sets or
// clears it before writing and clears it afterwards. The other test runs the event kinds through
// PriorityOf.
struct Case {
    const char* name;
    const char* journalStream;  // "@" for the file's own device and inode; nullptr: not set
    LinePriority priority;
    std::string line;
};

// GoogleTest finds this by argument type and prints the name in place of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Builds the "device:inode" form that systemd uses in JOURNAL_STREAM. The file must already exist
// for stat to fill in the numbers, so the test opens it first.
std::string DeviceAndInode(const std::string& path)
{
    struct stat status {};
    stat(path.c_str(), &status);
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

class ConsoleLineCases : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(ConsoleLineCases, CarryTheirPriorityOnlyIntoTheJournal)
{
    const Case& c = GetParam();
    TemporaryFolder folder;
    const std::string path = folder.File("stderr");
    std::FILE* stream = std::fopen(path.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    // Unset explicitly, since the test run may itself have inherited the variable from a service.
    if (!c.journalStream)
        unsetenv("JOURNAL_STREAM");
    else
        setenv("JOURNAL_STREAM", std::string(c.journalStream) == "@" ? DeviceAndInode(path).c_str() : c.journalStream, 1);

    WriteConsoleLine(stream, c.priority, "Comm Open Error Port.1");
    // Closing flushes the buffered line to the file before it is read back.
    std::fclose(stream);
    unsetenv("JOURNAL_STREAM");
    EXPECT_EQ(TemporaryFolder::Read(path), c.line);
}

// The prefixes are the syslog levels: 3 for error, 4 for warning, 6 for informational. The case
// names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Streams, ConsoleLineCases,
    ::testing::Values(Case{"JournalError", "@", LinePriority::Error, "<3>quenmark: Comm Open Error Port.1\n"},
                      Case{"JournalWarning", "@", LinePriority::Warning, "<4>quenmark: Comm Open Error Port.1\n"},
                      Case{"JournalInformation", "@", LinePriority::Information, "<6>quenmark: Comm Open Error Port.1\n"},
                      // A shell started by the service and redirected elsewhere inherits the variable.
                      Case{"AnotherStream", "1:2", LinePriority::Error, "quenmark: Comm Open Error Port.1\n"},
                      Case{"NoJournal", nullptr, LinePriority::Error, "quenmark: Comm Open Error Port.1\n"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ConsoleLine, TheProblemsAloneAreWarningsOrErrors)
{
    // A kind in neither list is expected to be Information, so a new kind that is a problem has to
    // be added to one of them.
    const std::vector<EventKind> errors{EventKind::PortOpenFailed, EventKind::PortOpenReason, EventKind::PortLost,
                                        EventKind::HistoryFailed,  EventKind::RecordsDropped, EventKind::StoreFailed,
                                        EventKind::SettingsProblem};
    const std::vector<EventKind> warnings{EventKind::Silence, EventKind::AlarmRaised, EventKind::PublisherLost};
    // Up to the last kind there is.
    for (int kind = 0; kind <= static_cast<int>(EventKind::PortOpenReason); ++kind) {
        const auto event = static_cast<EventKind>(kind);
        // Names the kind in a failure message, which would otherwise show just the two priorities.
        SCOPED_TRACE(std::string(EventKindName(event)));
        const LinePriority expected = std::ranges::count(errors, event)     ? LinePriority::Error
                                      : std::ranges::count(warnings, event) ? LinePriority::Warning
                                                                            : LinePriority::Information;
        EXPECT_EQ(PriorityOf(event), expected);
    }
}
