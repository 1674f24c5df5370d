// The program on real kernel drivers, in a virtual machine: a 16550 UART and
// an FTDI USB adapter (ftdi_sio on xHCI), each fed by the simulator on the
// host, and the adapter unplugged mid-stream, replugged, and coming back
// under another name. One machine boots for the whole suite; its recorders
// run from the host's root, shared read-only. The figures are printed.
#include "HistoryLog.h"
#include "SimSummary.h"
#include "SocketCable.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <iterator>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int UartPort = 2;   // ttyS1, the guest's second UART
constexpr int UsbPort = 33;   // named by the adapter's serial number
// With a start and a stop bit each byte takes 10 bits, so 290 bits at 38400 bit/s make the 7.6 ms
// below. Also turns the byte count of a cable into whole reports.
constexpr int ReportBytes = 29;
// About the line's rate: a report takes 7.6 ms at 38400 bit/s.
const std::string LineRateInterval = "8";
constexpr auto Patience = 60s;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts matches that do not overlap, as the search resumes behind the last one. The text looked
// for must not be empty, or the search would stay at one place and never end.
long long Count(const std::string& text, const std::string& what)
{
    long long count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// Polls the condition at least once, and tries it again after each sleep before looking at the
// clock. Returns false on timeout instead of failing, so that the caller can add its own
// diagnostics.
bool WaitUntil(const std::function<bool()>& done, Clock::duration limit = Patience)
{
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

long long Milliseconds(Clock::duration span)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
}

// Builds the ini text for one recorder. The port number appears twice and must match: Comm=33
// selects the entry COM33, which names the device either by path or by USB vendor, product and
// serial number.
std::string Settings(const fs::path& work, const std::string& unit, int port, const std::string& device)
{
    std::ostringstream text;
    text << "[Port]\nComm=" << port << "\nBPS=5\n"
         << "[LogFile]\nLogName=" << (work / (unit + ".log")).string() << "\nData_Log=0\ndiffentDataOnly=0\n"
         << "[Debug]\nRDD=0\nRDM=0\n[Store]\nEnabled=0\n[Alarm]\nSilenceSeconds=0\n"
         << "[Devices]\nCOM" << port << "=" << device << "\n";
    return text.str();
}

// Takes the first executable match in PATH order, or searches /usr/bin if PATH is unset. An empty
// result means not found, which the suite setup turns into a skip.
std::string ProgramOnPath(const std::string& name)
{
    std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (::access((fs::path(folder) / name).c_str(), X_OK) == 0)
            return (fs::path(folder) / name).string();
    return {};
}

// Holds one machine and one plugged-in adapter for all tests, in static members. Recorder logs and
// message files therefore grow across the suite, and counts taken from them are totals since boot.
class SerialDrivers : public ::testing::Test {
protected:
    // Prepares the boot files, writes the recorder settings, starts QEMU, plugs in the adapter and
    // waits for the guest's first sign of life. A step that fails stores a reason in skipReason_,
    // so the tests are skipped rather than failed.
    static void SetUpTestSuite()
    {
        const fs::path bed = QUENMARK_VM_BED;
        const int prepared = std::system(("\"" QUENMARK_VM_TOOLS "/prepare.sh\" \"" + bed.string() + "\"").c_str());
        if (prepared != 0) {
            skipReason_ = "the virtual machine could not be prepared (tools/vm/prepare.sh, see above)";
            return;
        }
        // The process id keeps runs at the same time apart; the folder is emptied first in case an
        // earlier process had the same id.
        work_ = fs::temp_directory_path() / ("quenmark-vm-" + std::to_string(::getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
        // Each temporary stream closes at the end of its statement, so the files are complete on
        // disk before the machine starts.
        std::ofstream(work_ / "program") << QUENMARK_EXECUTABLE;
        std::ofstream(work_ / "uart.ini") << Settings(work_, "uart", UartPort, "/dev/ttyS1");
        std::ofstream(work_ / "usb.ini") << Settings(work_, "usb", UsbPort, "usb:0403:6001:A1B2C3");
        const std::string qemu = ProgramOnPath("qemu-system-x86_64");
        if (qemu.empty()) {
            skipReason_ = "qemu-system-x86_64 is not installed (tools/install-deps.sh test installs it)";
            return;
        }
        machine_ = new ChildProcess({.program = qemu, .arguments = MachineArguments(bed)});
        // The adapter is plugged in from the start, so the recorder finds it.
        if (WaitUntil([] { return fs::exists(work_ / "A1B2C3.sock") || !machine_->running(); }, 20s)
            && machine_->running())
            adapter_ = std::make_unique<SocketCable>((work_ / "A1B2C3.sock").string());
        // Without an adapter the wait is not even begun. The file usb.err appearing in the shared
        // folder shows that the guest has booted far enough to start its recorders.
        if (!adapter_ || !WaitUntil([] { return fs::exists(work_ / "usb.err") || !machine_->running(); })
            || !machine_->running()) {
            machine_->collect();
            skipReason_ = "QEMU started no guest: " + machine_->errors() + "\n" + Diagnostics();
        }
    }

    // Also runs after a setup that gave up early, hence the null check. The adapter goes first,
    // then the stop file asks the guest to shut down; a machine still running after Patience is
    // killed, so the suite cannot hang here.
    static void TearDownTestSuite()
    {
        adapter_.reset();
        if (machine_) {
            std::ofstream(work_ / "stop") << "";
            if (!machine_->waitForExit(Patience))
                machine_->signal(SIGKILL);
            delete machine_;
            machine_ = nullptr;
        }
        // The error code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(work_, ignored);
    }

    void SetUp() override
    {
        if (!skipReason_.empty())
            GTEST_SKIP() << "\n\n*** VIRTUAL MACHINE TESTS SKIPPED: " << skipReason_ << " ***\n";
    }

    static std::vector<std::string> MachineArguments(const fs::path& bed)
    {
        const std::string work = work_.string();
        // The order of the two -serial options matters: the first becomes the guest's ttyS0, kept
        // for the console, the second ttyS1, which uart.ini opens. With wait=off QEMU boots
        // although nobody is connected to its sockets yet. The root is shared read-only, so guest
        // results go through the separate work share.
        std::vector<std::string> arguments{
            // Software emulation: no KVM needed.
            "-machine", "q35", "-accel", "tcg", "-m", "512", "-smp", "1", "-display", "none", "-monitor", "none",
            "-no-reboot", "-nic", "none",
            "-kernel", (bed / "vmlinuz").string(), "-initrd", (bed / "initramfs.gz").string(),
            "-append", "console=ttyS0 quiet panic=-1 quenmark.work=" + work + " quenmark.run=" QUENMARK_VM_TOOLS
                       "/guest-recorders.sh",
            "-virtfs", "local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap",
            "-virtfs", "local,path=" + work + ",mount_tag=work,security_model=none",
            "-serial", "file:" + work + "/console.txt",
            "-chardev", "socket,id=uart,path=" + work + "/uart.sock,server=on,wait=off", "-serial", "chardev:uart",
            "-device", "qemu-xhci",
        };
        // Two adapters of the same kind, told apart by their serial numbers.
        for (const std::string serial : {"A1B2C3", "Z9Y8X7"}) {
            // Connecting to an adapter's socket plugs it in and closing the connection unplugs it,
            // which is how the tests move adapters about.
            arguments.insert(arguments.end(), {"-chardev", "socket,id=" + serial + ",path=" + work + "/" + serial
                                                               + ".sock,server=on,wait=off",
                                               "-device", "usb-serial,chardev=" + serial + ",serial=" + serial});
        }
        return arguments;
    }

    static std::string Errors(const std::string& unit) { return ReadFile(work_ / (unit + ".err")); }
    // Reads the whole log again on each call, so polling it sees new records.
    static long long Reports(const std::string& unit)
    {
        return HistoryLog::read({work_ / (unit + ".Log")}).count(HistoryRecord::Received, HistoryRecord::CsvCode);
    }
    // The count is a total since boot. To wait for a new message, pass the number already seen
    // plus one; the default of 1 is also met by an old message.
    static bool WaitForMessage(const std::string& unit, const std::string& text, long long count = 1)
    {
        return WaitUntil([&] { return Count(Errors(unit), text) >= count; });
    }
    // Gathers what the guest and both recorders wrote for a failure message; the console text is
    // cut to its first 4000 characters.
    static std::string Diagnostics()
    {
        return "guest:\n" + ReadFile(work_ / "guest.log") + "\nusb:\n" + Errors("usb") + "\nuart:\n" + Errors("uart")
               + "\nconsole:\n" + ReadFile(work_ / "console.txt").substr(0, 4000);
    }

    // The simulator with its own pseudo-terminal, waiting for a reader.
    static std::unique_ptr<ChildProcess> StartSimulator(const std::string& link, const std::vector<std::string>& more)
    {
        std::vector<std::string> arguments{"--link", (work_ / link).string(), "--wait-for-reader", "--quiet",
                                           "--interval-ms", LineRateInterval};
        arguments.insert(arguments.end(), more.begin(), more.end());
        auto simulator = std::make_unique<ChildProcess>(ChildProcess::Launch{QUENMARK_UNIT_SIM, arguments});
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. Waiting for the link lets the caller hand its path to a cable at once.
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(work_ / link); })) << simulator->errors();
        return simulator;
    }

    // The CPU share of the USB recorder between two guest times, in per cent.
    static double CpuPercentBetween(double from, double to)
    {
        // Each sample holds the guest uptime in seconds, then user and system ticks, which are
        // running totals. The first and last samples inside the window are therefore enough.
        std::istringstream samples(ReadFile(work_ / "usb.cpu"));
        double uptime = 0, firstUptime = -1, lastUptime = 0;
        long long user = 0, system = 0, firstTicks = 0, lastTicks = 0;
        while (samples >> uptime >> user >> system) {
            if (uptime < from || uptime > to)
                continue;
            if (firstUptime < 0) {
                firstUptime = uptime;
                firstTicks = user + system;
            }
            lastUptime = uptime;
            lastTicks = user + system;
        }
        // Two samples at different times are needed; -1 marks their absence, a value no real share
        // can have.
        if (firstUptime < 0 || lastUptime <= firstUptime)
            return -1;
        // Ticks are hundredths of a second: 40 ticks over 4 s are 0.4 s of work, or 10 per cent.
        return static_cast<double>(lastTicks - firstTicks) / 100.0 / (lastUptime - firstUptime) * 100.0;
    }
    // Uses the guest's own clock, taken from the last sample, so that the times match those in
    // usb.cpu. atof stops at the first space and gives 0 for an empty file.
    static double GuestUptime()
    {
        std::istringstream samples(ReadFile(work_ / "usb.cpu"));
        std::string line, last;
        while (std::getline(samples, line))
            last = line;
        return std::atof(last.c_str());
    }

    static inline fs::path work_;
    static inline ChildProcess* machine_ = nullptr;
    // Empty means the machine is ready; SetUp skips each test otherwise.
    static inline std::string skipReason_;
    // Plugged in before the first test, so that the recorder finds it.
    static inline std::unique_ptr<SocketCable> adapter_;
};

} // namespace

TEST_F(SerialDrivers, TheLineSettingsReadBackByTheGuestAre38400EightNoParityOneStopRaw)
{
    for (const std::string unit : {"uart", "usb"}) {
        SCOPED_TRACE(unit);
        // The file may exist before it has content, so the wait is for text, not for the file.
        ASSERT_TRUE(WaitUntil([&] { return !ReadFile(work_ / (unit + ".stty")).empty(); })) << Diagnostics();
        std::istringstream words(ReadFile(work_ / (unit + ".stty")));
        std::set<std::string> flags{std::istream_iterator<std::string>(words), {}};
        EXPECT_TRUE(flags.contains("38400")) << ReadFile(work_ / (unit + ".stty"));
        // A leading minus means switched off. Without -ixon the bytes 0x11 and 0x13 would be taken
        // as flow control, and without -icrnl a carriage return would arrive as a newline. clocal
        // ignores the modem lines.
        for (const char* flag : {"cs8", "-parenb", "-cstopb", "-crtscts", "-ixon", "-ixoff", "-icanon", "-echo",
                                 "-isig", "-icrnl", "-opost", "clocal", "cread"})
            EXPECT_TRUE(flags.contains(flag)) << flag << " in " << ReadFile(work_ / (unit + ".stty"));
    }
}

TEST_F(SerialDrivers, AStreamAtLineRateOverTheUartLosesNothing)
{
    // Hides the helper function Count inside this test. At 8 ms apart, 400 reports take about 3.2
    // s.
    constexpr int Count = 400;
    const std::vector<std::string> arguments{"--device", (work_ / "uart.sock").string(), "--quiet", "--count",
                                             std::to_string(Count), "--interval-ms", LineRateInterval};
    const auto started = Clock::now();
    ChildProcess simulator({QUENMARK_UNIT_SIM, arguments});
    ASSERT_TRUE(simulator.waitForExit(Patience)) << simulator.errors();
    // Waits for at least the expected number; the equality check further down then also catches
    // surplus records. It relies on no other test feeding the UART.
    ASSERT_TRUE(WaitUntil([] { return Reports("uart") >= Count; }, 20s)) << Reports("uart") << "\n" << Diagnostics();
    std::printf("[ FIGURE   ] UART: %d reports in %lld ms, %lld recorded\n", Count,
                Milliseconds(Clock::now() - started), Reports("uart"));
    EXPECT_EQ(Reports("uart"), Count);
    EXPECT_EQ(HistoryLog::read({work_ / "uart.Log"}).countSystem("TimeOut"), 0);
}

TEST_F(SerialDrivers, TheAdapterUnpluggedMidStreamIsLostOnceRestsAndIsOpenedAgainUnderItsNewName)
{
    ASSERT_TRUE(adapter_);
    ASSERT_TRUE(WaitForMessage("usb", "Comm Open Complete Port.33 (/dev/ttyUSB0)")) << Diagnostics();

    // A stream at line rate, pulled out in the middle.
    auto first = StartSimulator("unit-a", {});
    adapter_->start((work_ / "unit-a").string());
    ASSERT_TRUE(WaitUntil([] { return Reports("usb") >= 200; })) << Diagnostics();
    // Read before the reset, which destroys the counter. Integer division drops a report cut in
    // two: 5810 bytes are 200 whole reports and 10 bytes over.
    const long long passedBefore = static_cast<long long>(adapter_->bytesPassed()) / ReportBytes;
    adapter_.reset();
    const auto unplugged = Clock::now();
    ASSERT_TRUE(WaitForMessage("usb", "Comm Lost Port.33")) << Diagnostics();
    const auto lostAfter = Clock::now() - unplugged;
    first->signal(SIGTERM);
    first->waitForExit(Patience);
    // Taken after the loss was reported and the simulator stopped, so it is a steady baseline for
    // the counts after the return.
    const long long recordedBefore = Reports("usb");

    // Away for a while: once its node is gone, another adapter is plugged
    // in and takes the old name, ttyUSB0.
    const auto devicesNow = [](const std::string& names) {
        // The star is compared literally: a shell leaves a pattern without matches as it stands,
        // so this text means that no such node is left. The names are captured by copy because the
        // returned lambda outlives the parameter.
        return [names] { return ReadFile(work_ / "usb-devices").ends_with(" " + names + "\n"); };
    };
    // The old node must be gone before the other adapter is plugged in, or that one would not get
    // the name ttyUSB0.
    ASSERT_TRUE(WaitUntil(devicesNow("ttyUSB*"))) << Diagnostics();
    const double awayFrom = GuestUptime();
    SocketCable other((work_ / "Z9Y8X7.sock").string());
    ASSERT_TRUE(WaitUntil(devicesNow("ttyUSB0"))) << Diagnostics();
    // Stretches the measured window by 2 s, so that CPU samples fall into it.
    std::this_thread::sleep_for(2s);
    const double awayTo = GuestUptime();

    // Back: under ttyUSB1, and found there by its serial number.
    const long long opened = Count(Errors("usb"), "Comm Open Complete Port.33");
    SocketCable back((work_ / "A1B2C3.sock").string());
    const auto plugged = Clock::now();
    ASSERT_TRUE(WaitForMessage("usb", "Comm Open Complete Port.33", opened + 1)) << Diagnostics();
    const auto openedAfter = Clock::now() - plugged;
    EXPECT_EQ(Count(Errors("usb"), "Comm Open Complete Port.33 (/dev/ttyUSB1)"), 1) << Errors("usb");

    constexpr int AfterReturn = 300;
    // Started after the port is open again, and it holds its reports back until the cable reads,
    // so all 300 should be recorded.
    auto second = StartSimulator("unit-b", {"--count", std::to_string(AfterReturn)});
    back.start((work_ / "unit-b").string());
    ASSERT_TRUE(second->waitForExit(Patience));
    ASSERT_TRUE(WaitUntil([&] { return Reports("usb") >= recordedBefore + AfterReturn; }, 20s)) << Diagnostics();

    const double cpu = CpuPercentBetween(awayFrom, awayTo);
    // With 5830 bytes passed, 201 whole reports reached the adapter; 200 recorded leaves 1 lost.
    const long long lostInFlight = passedBefore - recordedBefore;
    std::printf("[ FIGURE   ] USB: unplug to \"Comm Lost\" %lld ms, plug to open again %lld ms, "
                "CPU while unplugged %.1f %%, reports passed to the adapter before the unplug %lld, "
                "recorded %lld, lost across the unplug %lld\n",
                Milliseconds(lostAfter), Milliseconds(openedAfter), cpu, passedBefore, recordedBefore, lostInFlight);
    EXPECT_EQ(Count(Errors("usb"), "Comm Lost Port.33"), 1) << "lost once";
    EXPECT_LT(Milliseconds(openedAfter), 2000) << "open again within 2 s of plugging it back";
    // Catches the -1 for missing samples, which would otherwise pass the upper limit below.
    EXPECT_GE(cpu, 0) << "no samples while it was away";
    // A spin would take the whole (emulated, slow) processor.
    EXPECT_LT(cpu, 20.0) << "no spin while the adapter is away";
    EXPECT_EQ(Reports("usb"), recordedBefore + AfterReturn) << "every report after its return";
    // Only the report the unplug cut in two may be lost of those that
    // reached the adapter before.
    EXPECT_LE(lostInFlight, 1);
}
