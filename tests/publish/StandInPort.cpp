#include "publish/StandInPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

StandInPort::StandInPort(Answer answer, int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    // The broker that had the port leaves its connections waiting out
    // their time. A refusing port goes without: two sockets that may both
    // reuse an address share it unless one listens.
    const int yes = 1;
    if (answer != Answer::Refusal)
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (answer != Answer::Refusal)
        listen(fd_, 8);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (answer == Answer::Close)
        closer_ = std::thread([this] { CloseEveryConnection(); });
}

StandInPort::~StandInPort()
{
    stopping_ = true;
    if (closer_.joinable())
        closer_.join();
    close(fd_);
}

void StandInPort::CloseEveryConnection()
{
    while (!stopping_) {
        pollfd waiting{fd_, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0)
            continue;
        const int connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // After the client's first words, as a proxy that found no broker
        // behind it.
        pollfd words{connection, POLLIN, 0};
        char buffer[512];
        if (poll(&words, 1, 200) > 0)
            recv(connection, buffer, sizeof buffer, 0);
        close(connection);
        ++closed_;
    }
}
