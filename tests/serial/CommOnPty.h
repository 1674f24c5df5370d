#pragma once
// A component whose port names the slave of a fresh pseudo-terminal, with the
// test thread as its owner's thread.
#include "support/PseudoTerminal.h"
#include "TestCommEventLoop.h"
#include "serial/Comm.h"
#include "serial/LineSpeed.h"

#include <gtest/gtest.h>

class CommOnPty : public ::testing::Test {
protected:
    static constexpr std::uint8_t TestPort = 200;

    CommOnPty()
    {
        devices.set(TestPort, line.slavePath());
        comm.setPortDevices(devices);
        comm.setPort(TestPort);
        comm.setFlowControls({});
    }

    // Reads exactly `count` bytes through the component.
    std::string readThroughComm(int count)
    {
        std::string bytes(static_cast<std::size_t>(count), '\0');
        bytes.resize(static_cast<std::size_t>(comm.ReadData(bytes.data(), count)));
        return bytes;
    }

    PseudoTerminal line;
    PortDevices devices;
    TestCommEventLoop loop;
    TComm comm{loop};
};
