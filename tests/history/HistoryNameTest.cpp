#include "history/HistoryName.h"

#include "support/TemporaryFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(HistoryName, OnlyNamesThatCanBePlainFilesAreAccepted)
{
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.File("press.Log"));
    struct Case {
        std::string name;
        bool accepted;
    };
    const Case cases[] = {
        {folder.File("press1.log"), true},          // made at the first record
        {folder.Path(), false},                     // a folder would make "<folder>.Log"
        {folder.Path() + "/", false},
        {"/dev/full", false},                       // a device
        {folder.File("press.log"), false},          // its history file press.Log is a folder
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HistoryNameProblem(c.name).empty(), c.accepted) << HistoryNameProblem(c.name);
    }
}
