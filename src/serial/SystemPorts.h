#pragma once
// The serial ports that the port list offers: the explicit entries of the
// settings file and the serial devices that the kernel reports.
#include "serial/PortDevices.h"

#include <string>
#include <vector>

struct SystemPort {
    int Number;          // "COM<Number>" names Device
    std::string Device;  // device file path
};

struct PortList {
    std::vector<SystemPort> Ports;
    // False when the system's devices could not be read: Ports then holds
    // only the explicit entries.
    bool SystemRead = true;
};

// The ports of `devices` (its explicit entries, listed whether or not the
// device exists) and of the system, ordered by number, each number once; an
// explicit entry wins over a system device with the same number.
//
// The system's devices are the entries of `sysfsTtyDir` whose names have a
// built-in port number (ttyS0-31, ttyUSB0-31, ttyACM0-31); others are left
// out. USB and ACM entries exist only while the device does. The kernel lists
// every legacy ttyS slot whether or not a UART sits behind it, so a ttyS entry
// counts only when its "type" attribute names a UART (not 0); without a
// readable "type", it counts when its device/driver link exists and is not the
// placeholder platform driver "serial8250". When `sysfsTtyDir` cannot be read
// at all, SystemRead is false.
PortList ListSystemPorts(const PortDevices& devices, const std::string& sysfsTtyDir = "/sys/class/tty");
