// The real program as a package installs it and the service manager runs
// it: started from a folder it cannot write, it keeps its settings in the
// user's configuration folder; with standard error going to the journal,
// each headless line carries its priority.
#include "MonitorFolder.h"
#include "MonitorRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Waits until the program has said `text` on standard error.
bool SaysInTime(ChildProcess& program, const std::string& text)
{
    for (int i = 0; i < 600 && program.errors().find(text) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        program.collect();
    }
    return program.errors().find(text) != std::string::npos;
}

// Root may write any folder: the program then runs as nobody, whose home
// is a folder of the test's.
ChildProcess::Launch AsAUserWhoCannotWrite(const MonitorFolder& folder, const fs::path& home,
                                           std::vector<std::string> environment)
{
    fs::create_directory(home);
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                       | fs::perms::others_read | fs::perms::others_exec);
    environment.push_back("HOME=" + home.string());
    const std::vector<std::string> program{folder.executable().string(), "--headless"};
    if (geteuid() != 0) {
        fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::remove);
        return {program[0], {program[1]}, home.string(), environment, {"XDG_CONFIG_HOME", "DISPLAY"}};
    }
    fs::permissions(home, fs::perms::all);
    std::vector<std::string> arguments{"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
    arguments.insert(arguments.end(), program.begin(), program.end());
    return {"/usr/bin/setpriv", arguments, home.string(), environment, {"XDG_CONFIG_HOME", "DISPLAY"}};
}

}  // namespace

TEST(InstalledProgram, StartedFromAShellItUsesTheUsersConfigurationFolder)
{
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        std::string settings;  // below the home folder
    };
    const Case cases[] = {{"home", {}, ".config/quenmark/quenmark.ini"},
                          {"XDG_CONFIG_HOME", {"XDG_CONFIG_HOME=@/settings"}, "settings/quenmark/quenmark.ini"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MonitorFolder folder(QUENMARK_EXECUTABLE);
        const fs::path home = folder.path() / "home";
        std::vector<std::string> environment;
        for (std::string variable : c.environment)
            environment.push_back(variable.replace(variable.find('@'), 1, home.string()));
        ChildProcess program(AsAUserWhoCannotWrite(folder, home, environment));
        // A first start has no history name yet, and says where to set it.
        EXPECT_EQ(program.waitForExit(MonitorRun::Patience), 2) << program.errors();
        program.collect();
        EXPECT_NE(program.errors().find("of " + (home / c.settings).string()), std::string::npos) << program.errors();
        EXPECT_TRUE(fs::exists((home / c.settings).string() + ".lock")) << "the lock file beside it";
        EXPECT_FALSE(fs::exists(folder.settingsFile()));
    }
}

TEST(InstalledProgram, UnderTheJournalEachLineCarriesItsPriority)
{
    MonitorFolder folder(QUENMARK_EXECUTABLE);
    // Port 1 names a device that is not there: the program records on and
    // waits for it.
    folder.writeSettings(folder.settingsText({}));
    // As systemd does: the device and inode of the stream it connected.
    const std::string journal = "export JOURNAL_STREAM=$(stat -L -c %d:%i /dev/stderr); exec \"$0\" --headless";
    ChildProcess program({"/bin/sh", {"-c", journal, folder.executable().string()}, folder.path().string(), {}, {"DISPLAY"}});
    ASSERT_TRUE(SaysInTime(program, "<3>quenmark: Comm Open Error Port.1")) << program.errors();
    EXPECT_NE(program.errors().find("<6>quenmark: System Started [event 1]\n"), std::string::npos) << program.errors();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(MonitorRun::Patience), 0);
    program.collect();
    for (std::size_t line = 0; line < program.errors().size(); line = program.errors().find('\n', line) + 1)
        EXPECT_EQ(program.errors()[line], '<') << program.errors().substr(line);
}
