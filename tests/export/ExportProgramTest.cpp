// quenmark-export run as a program: standard output, messages, exit status.
#include "export/ExportFixture.h"

#include "support/ChildProcess.h"

namespace {

struct Finished {
    int status;
    std::string output, errors;
};

// Gives the program 30 seconds to end, then collects what is left of its output. A status of -1
// means that no exit status was had, and cannot be mistaken for a real one, which is 0 to 255.
Finished RunExportProgram(const std::vector<std::string>& arguments)
{
    ChildProcess program({QUENMARK_EXPORT, arguments, ""});
    const std::optional<int> status = program.waitForExit(std::chrono::seconds(30));
    program.collect();
    return {status.value_or(-1), program.output(), program.errors()};
}

}  // namespace

TEST_F(ExportFixture, ProgramWritesToStandardOutputAndGivesAStatusPerKindOfFailure)
{
    Open();
    Report(100, 220);
    Report(200, 221);
    Tick(1000);

    // Without --out the export goes to standard output, byte-order mark included.
    const Finished run = RunExportProgram({store->path()});
    EXPECT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.output.substr(0, 3), "\xEF\xBB\xBF");
    const StrictCsv csv = ParseStrictCsv(run.output.substr(3));
    EXPECT_EQ(csv.error, "");
    // The header and two rows, as 220 and 221 differ and are not folded.
    EXPECT_EQ(csv.rows.size(), 3u);

    const Finished help = RunExportProgram({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Repeats"), std::string::npos);

    // 64 stands for a bad argument, 3 for a store that cannot be opened, and 4 for an output that
    // cannot be made, here for want of its folder.
    EXPECT_EQ(RunExportProgram({"--from", "16.12.2026", store->path()}).status, 64);
    const Finished missing = RunExportProgram({temp.fileStd(QStringLiteral("missing.db"))});
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.errors.find("missing.db"), std::string::npos) << missing.errors;
    EXPECT_EQ(RunExportProgram({"--out", temp.fileStd(QStringLiteral("none/x.csv")), store->path()}).status, 4);
}
