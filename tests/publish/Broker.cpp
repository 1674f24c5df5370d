/*
 * Runs a private mosquitto for a test. The constructor picks ports and writes the certificates,
 * password file and configuration into the folder; start() then launches the broker and polls its
 * plain port until a connection succeeds. The configuration names the ports, so whenever new ones
 * are chosen it has to be written again before the next launch. Once a start has succeeded the
 * ports stay fixed, so clients can find the broker again after stop() and start().
 */
#include "publish/Broker.h"

#include <arpa/inet.h>
#include <pwd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <thread>

namespace {

constexpr auto Patience = std::chrono::seconds(10);

sockaddr_in LoopbackAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A closed loopback port refuses at once, so this answers quickly enough to be polled. The
// connection is dropped again without a byte sent.
bool ConnectsTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAddress(port);
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// The first element is the program and the rest its arguments, so the list must not be empty. True
// only for exit code 0 within Patience.
bool Run(const std::vector<std::string>& arguments)
{
    ChildProcess process({arguments.front(), {arguments.begin() + 1, arguments.end()}, {}});
    return process.waitForExit(Patience) == 0;
}

} // namespace

int FreeLoopbackPort()
{
    // Below the range the system hands out for bind(0) and for the near
    // ends of connections, so that no stand-in port and no client of
    // another test can take it between this choice and its listener.
    int low = 32768;
    // If the file cannot be opened, low keeps 32768.
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low;
    thread_local std::mt19937 chooser(std::random_device{}());
    // With low at 32768 the choice is 10000 to 32767. A system range starting at 1024 would leave
    // nothing above 10000, so the upper end never falls below 19999.
    std::uniform_int_distribution<int> ports(10000, std::max(low, 20000) - 1);
    while (true) {
        const int port = ports(chooser);
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = LoopbackAddress(port);
        // A successful bind shows that nobody holds the port. Closing the socket gives it up
        // again, so the port is found free but not reserved.
        const bool free = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (free)
            return port;
    }
}

Broker::Broker(const std::string& folder, const Options& options) : folder_(folder), options_(options)
{
    choosePorts();
    // The outcome is kept for start(), which returns false if the certificates could not be made.
    if (options.tls)
        certificatesMade_ = makeCertificates();
    if (!options.user.empty())
        Run({"/usr/bin/mosquitto_passwd", "-b", "-c", folder_ + "/passwords", options.user, options.password});
    writeConfig();
}

Broker::~Broker()
{
    stop();
}

void Broker::writeConfig() const
{
    const Options& options = options_;
    std::ofstream config(folder_ + "/mosquitto.conf");
    // As root, mosquitto would otherwise become a user that cannot read
    // the test's folder.
    config << "user " << getpwuid(geteuid())->pw_name << "\n";
    // One set of login rules then holds for both the plain and the TLS listener.
    config << "per_listener_settings false\n";
    if (options.user.empty())
        config << "allow_anonymous true\n";
    else
        config << "allow_anonymous false\npassword_file " << folder_ << "/passwords\n";
    config << "listener " << port_ << " 127.0.0.1\n";
    // mosquitto applies certificate options to the listener named last before them, so these lines
    // must follow the TLS listener; the plain one above stays plain.
    if (options.tls)
        config << "listener " << tlsPort_ << " 127.0.0.1\ncafile " << caFile() << "\ncertfile " << folder_
               << "/server.crt\nkeyfile " << folder_ << "/server.key\n";
    config << "persistence " << (options.persistence ? "true" : "false") << "\n";
    // With an autosave interval of 0 mosquitto writes its database when it exits, so sessions
    // survive a restart only if the broker is ended by SIGTERM, as stop() does.
    if (options.persistence)
        config << "persistence_location " << folder_ << "/\nautosave_interval 0\n";
    // Lets a subscriber fall far behind, or stay away with a kept session, before the broker drops
    // messages meant for it.
    config << "max_queued_messages 100000\n";
}

// Makes a self-signed authority, then a server key with its signing request, then the certificate
// signed by that authority. Each step reads files of the one before, so the first failure ends the
// chain.
bool Broker::makeCertificates() const
{
    const std::string f = folder_ + "/";
    // Clients connect by address, and a certificate check then looks for that address among the
    // alternative names.
    std::ofstream(f + "server.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    // Elliptic-curve keys: made in a moment, unlike RSA ones.
    const std::vector<std::string> newKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    const auto request = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"/usr/bin/openssl", "req"});
        arguments.insert(arguments.end(), newKey.begin(), newKey.end());
        return Run(arguments);
    };
    return request({"-x509", "-days", "2", "-subj", "/CN=Test CA", "-keyout", f + "ca.key", "-out", f + "ca.crt"})
           && request({"-subj", "/CN=127.0.0.1", "-keyout", f + "server.key", "-out", f + "server.csr"})
           && Run({"/usr/bin/openssl", "x509", "-req", "-in", f + "server.csr", "-CA", f + "ca.crt", "-CAkey",
                   f + "ca.key", "-CAcreateserial", "-days", "2", "-extfile", f + "server.ext", "-out",
                   f + "server.crt"});
}

bool Broker::start()
{
    if (!certificatesMade_)
        return false;
    // Another test may take a port between its choice and the broker's
    // first start: then other ports are tried. A restart keeps its ports.
    const int attempts = started_ ? 1 : 3;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            // The configuration still names the old ports, so it is rewritten along with the
            // choice.
            choosePorts();
            writeConfig();
        }
        if (launch()) {
            started_ = true;
            return true;
        }
    }
    return false;
}

bool Broker::launch()
{
    // The broker ends with the test even when the test crashes.
    const std::vector<std::string> arguments{"--pdeathsig", "KILL", "/usr/sbin/mosquitto", "-c",
                                             folder_ + "/mosquitto.conf"};
    // setpriv replaces itself with mosquitto, so signals sent to this process reach the broker
    // itself.
    process_ = std::make_unique<ChildProcess>(ChildProcess::Launch{"/usr/bin/setpriv", arguments, folder_});
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (!ConnectsTo(port_)) {
        // A broker that has already exited, for example because its port was taken, ends the wait
        // at once instead of after 10 s.
        if (process_->waitForExit(std::chrono::milliseconds(0)) || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void Broker::choosePorts()
{
    port_ = FreeLoopbackPort();
    if (options_.tls)
        tlsPort_ = FreeLoopbackPort();
}

// Does nothing if the broker was never started or has already ended, so the destructor can follow
// an explicit stop(). The process object is kept, and diagnostics() can still read its output.
void Broker::stop()
{
    if (!process_ || process_->waitForExit(std::chrono::milliseconds(0)))
        return;
    process_->signal(SIGTERM);
    process_->waitForExit(Patience);
}

std::string Broker::diagnostics() const
{
    return process_ ? "broker said: " + process_->errors() + process_->output() : "broker not started";
}
