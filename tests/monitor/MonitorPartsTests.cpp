// The small parts of the monitor core: the one-program lock.
#include "monitor/InstanceLock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(InstanceLock, OneProgramPerSettingsFileAndAnotherFileIsFree)
{
    TempDir temp;
    const std::string settings = temp.fileStd(QStringLiteral("press1.ini"));
    {
        const InstanceLock first(settings);
        EXPECT_TRUE(first.acquired());
        const InstanceLock second(settings);
        EXPECT_FALSE(second.acquired());
        EXPECT_TRUE(second.heldByAnother());
        EXPECT_EQ(second.error(), "another Quenmark already runs with the settings file " + settings);
        const InstanceLock other(temp.fileStd(QStringLiteral("press2.ini")));
        EXPECT_TRUE(other.acquired());
    }
    const InstanceLock afterwards(settings);
    EXPECT_TRUE(afterwards.acquired()) << "the lock ends with its holder";
}

TEST(InstanceLock, ALockFileThatCannotBeMadeDoesNotStopTheProgram)
{
    const InstanceLock lock("/nonexistent-folder/quenmark.ini");
    EXPECT_FALSE(lock.acquired());
    EXPECT_FALSE(lock.heldByAnother());
    EXPECT_NE(lock.error().find("/nonexistent-folder/quenmark.ini.lock"), std::string::npos);
}
