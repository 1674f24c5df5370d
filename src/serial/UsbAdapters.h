#pragma once
// USB serial adapters as the kernel describes them in sysfs, and adapters
// named by what they are rather than by the device name they got: a name
// such as ttyUSB0 goes to whichever adapter came first, so the same adapter
// comes back as ttyUSB1 when another took its old name meanwhile. No udev
// is needed: everything is read from sysfs.
#include <optional>
#include <string>
#include <vector>

// Where the kernel's view of the devices is read; tests lay out their own.
struct SystemFolders {
    std::string sysfs = "/sys";
    std::string dev = "/dev";
};

struct UsbAdapter {
    std::string Device;        // "/dev/ttyUSB0" (in the folders' dev)
    std::string VendorId;      // "0403", lower-case hexadecimal as sysfs has it
    std::string ProductId;     // "6001"
    std::string Serial;        // "A1B2C3"; empty when the adapter has none
    std::string Manufacturer;  // "FTDI"
    std::string Product;       // "FT232R USB UART"
    // The name udev gives its link in /dev/serial/by-id, made here from the
    // same attributes: "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0".
    std::string ByIdName;

    // "FT232R USB UART (A1B2C3)", for the operator.
    std::string Description() const;
};

// Every tty in sysfs's class/tty that sits on a USB device, ordered by
// device name (ttyACM before ttyUSB, ttyUSB2 before ttyUSB10).
std::vector<UsbAdapter> ListUsbAdapters(const SystemFolders& folders = {});

// What a settings entry names an adapter by: "usb:VVVV:PPPP" (vendor and
// product), "usb:VVVV:PPPP:SERIAL", or a /dev/serial/by-id/ path.
class AdapterIdentity {
public:
    // std::nullopt when `text` is none of these (a plain device path).
    static std::optional<AdapterIdentity> Parse(const std::string& text);

    bool Matches(const UsbAdapter& adapter) const;

    // The device of the first adapter that matches, empty when none is
    // plugged in. A by-id link that exists (udev keeps it) is its own
    // answer; without udev the adapter is found by the link's name.
    std::string FindDevice(const SystemFolders& folders = {}) const;

private:
    std::string vendorId_;
    std::string productId_;
    std::optional<std::string> serial_;
    std::string byIdPath_;
};
