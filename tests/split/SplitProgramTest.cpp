// quenmark-split run as a program, as a shell runs it.
#include "split/SplitFixture.h"

#include "support/ChildProcess.h"

#include <QFileInfo>

namespace {

// Runs quenmark-split as a child process and checks its exit status, its messages and the files it
// leaves.
struct Finished {
    int status;
    std::string output, errors;
};

Finished RunSplit(const std::vector<std::string>& arguments)
{
    ChildProcess split({QUENMARK_SPLIT, arguments, ""});
    // A run that has not ended after 30 seconds yields -1, which matches no status expected below.
    const std::optional<int> status = split.waitForExit(std::chrono::seconds(30));
    split.collect();
    return {status.value_or(-1), split.output(), split.errors()};
}

}  // namespace

TEST_F(SplitFixture, ProgramTellsWhatItWroteAndFailsForAnUnreadableFile)
{
    StartCore();
    FeedReports(3);
    const std::string missing = temp.fileStd(QStringLiteral("missing.OLD"));

    // The readable history comes first and the missing file second: the run must fail with 1 and
    // still write the first one's outputs.
    const Finished run = RunSplit({"--out", temp.path().toStdString(), History().toStdString(), missing});

    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot read " + missing), std::string::npos) << run.errors;
    EXPECT_NE(run.output.find("press.Log.data.csv: 3 records"), std::string::npos) << run.output;
    // Three reports of eight dump lines each.
    EXPECT_NE(run.output.find("press.Log.dumps.txt: 24 records"), std::string::npos) << run.output;
    EXPECT_TRUE(QFileInfo::exists(History() + ".raw.csv"));
}

TEST_F(SplitFixture, ProgramRefusesAnUnknownOption)
{
    const Finished run = RunSplit({"--frobnicate"});
    EXPECT_EQ(run.status, 64);
    EXPECT_NE(run.errors.find("frobnicate"), std::string::npos) << run.errors;
}
