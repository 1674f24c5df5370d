/*
 * Finds USB serial adapters by walking sysfs and matches them against the identities that settings
 * entries use. ListUsbAdapters turns each tty into an adapter through AdapterOf, which climbs to
 * the USB interface and device, reads their attributes and builds the by-id link name from them.
 * AdapterIdentity::Parse accepts a settings text, and FindDevice scans sysfs again on each call
 * that an existing link does not answer, so no result is cached between calls.
 */
#include "serial/UsbAdapters.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const std::string UsbPrefix = "usb:";
const std::string ByIdFolder = "/dev/serial/by-id/";

// The first line of a sysfs attribute, without its line feed; empty when
// there is none.
std::string Attribute(const fs::path& file)
{
    std::ifstream in(file);
    std::string value;
    std::getline(in, value);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
        value.pop_back();
    return value;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// As udev makes a name part of a link: runs of blanks become one "_", and
// every character it does not allow becomes "_" too.
std::string LinkNamePart(const std::string& text)
{
    std::string part;
    bool blank = false;
    for (const unsigned char c : text) {
        if (std::isspace(c)) {
            // A blank run is only remembered here and written once a further character follows, so
            // leading and trailing blanks vanish: " FT232R  USB UART " becomes "FT232R_USB_UART".
            blank = !part.empty();
            continue;
        }
        if (blank)
            part += '_';
        blank = false;
        // Bytes from 0x80 up pass unchanged, which keeps multi-byte UTF-8 characters whole.
        const bool allowed = std::isalnum(c) || std::string_view("#+-.:=@_").find(static_cast<char>(c)) != std::string_view::npos
                             || c >= 0x80;
        part += allowed ? static_cast<char>(c) : '_';
    }
    return part;
}

struct UsbPlaces {
    fs::path device;     // the USB device: idVendor, idProduct, serial, ...
    fs::path interface;  // its interface that the tty belongs to
};

// Climbs from the tty's device towards `root` to the USB interface and the
// USB device above it; std::nullopt for a tty on no USB device.
std::optional<UsbPlaces> UsbPlacesOf(const fs::path& ttyDevice, const fs::path& root)
{
    UsbPlaces places;
    // For a path such as .../1-2/1-2:1.0/ttyUSB0 the interface folder 1-2:1.0 is met first and the
    // device folder 1-2 next. The nearest interface is kept, and the first folder with an idVendor
    // ends the climb, so a hub further up is not taken for the adapter. The has_relative_path test
    // stops at "/" if root is never met.
    for (fs::path at = ttyDevice; at != root && at.has_relative_path(); at = at.parent_path()) {
        if (places.interface.empty() && fs::exists(at / "bInterfaceNumber"))
            places.interface = at;
        if (fs::exists(at / "idVendor")) {
            places.device = at;
            return places.interface.empty() ? std::nullopt : std::optional(places);
        }
    }
    return std::nullopt;
}

// Joins the parts in a fixed order, which Matches relies on since it compares the whole name:
// vendor, model, serial if there is one, interface number, port number if there is one.
std::string ByIdNameOf(const UsbAdapter& adapter, const fs::path& interface, const fs::path& ttyDevice)
{
    // udev falls back to the numbers where the adapter has no strings.
    const std::string vendor = adapter.Manufacturer.empty() ? adapter.VendorId : LinkNamePart(adapter.Manufacturer);
    const std::string model = adapter.Product.empty() ? adapter.ProductId : LinkNamePart(adapter.Product);
    std::string name = "usb-" + vendor + "_" + model;
    if (!adapter.Serial.empty())
        name += "_" + LinkNamePart(adapter.Serial);
    name += "-if" + Attribute(interface / "bInterfaceNumber");
    // USB serial converters number their ports; ACM modems have one.
    if (const std::string port = Attribute(ttyDevice / "port_number"); !port.empty())
        name += "-port" + port;
    return name;
}

std::optional<UsbAdapter> AdapterOf(const fs::directory_entry& tty, const fs::path& root, const fs::path& dev)
{
    std::error_code error;
    // Entries in class/tty are links, so the path must be resolved before parent_path can climb
    // the real device tree. A tty without a device link, such as a virtual console, fails here and
    // is left out.
    const fs::path ttyDevice = fs::canonical(tty.path() / "device", error);
    if (error)
        return std::nullopt;
    const auto places = UsbPlacesOf(ttyDevice, root);
    if (!places)
        return std::nullopt;
    UsbAdapter adapter{
        .Device = (dev / tty.path().filename()).string(),
        .VendorId = Lower(Attribute(places->device / "idVendor")),
        .ProductId = Lower(Attribute(places->device / "idProduct")),
        .Serial = Attribute(places->device / "serial"),
        .Manufacturer = Attribute(places->device / "manufacturer"),
        .Product = Attribute(places->device / "product"),
    };
    // Must come after the initializer, because the name is made from the fields filled in there.
    adapter.ByIdName = ByIdNameOf(adapter, places->interface, ttyDevice);
    return adapter;
}

// ttyUSB2 before ttyUSB10: by the name's letters, then its number.
bool ComesFirst(const UsbAdapter& a, const UsbAdapter& b)
{
    const auto split = [](const std::string& device) {
        // For "/dev/ttyUSB10" this is 11, giving the pair ("/dev/ttyUSB", 10), which sorts after
        // ("/dev/ttyUSB", 2). A name without trailing digits gets -1 and so precedes its numbered
        // siblings.
        const auto digits = device.find_last_not_of("0123456789") + 1;
        const std::string number = device.substr(digits);
        return std::pair(device.substr(0, digits), number.empty() ? -1 : std::stoi(number));
    };
    return split(a.Device) < split(b.Device);
}

} // namespace

std::string UsbAdapter::Description() const
{
    // An adapter without a product string is shown by its numbers, for example "USB 0403:6001".
    const std::string name = Product.empty() ? "USB " + VendorId + ":" + ProductId : Product;
    return Serial.empty() ? name : name + " (" + Serial + ")";
}

std::vector<UsbAdapter> ListUsbAdapters(const SystemFolders& folders)
{
    std::vector<UsbAdapter> adapters;
    std::error_code error;
    // Resolved like the tty paths in AdapterOf, so that the climb can recognise its end by
    // comparing paths.
    const fs::path root = fs::weakly_canonical(folders.sysfs, error);
    fs::directory_iterator entry(root / "class/tty", error);
    // A failure half-way keeps what was found up to then.
    while (!error && entry != fs::directory_iterator()) {
        if (auto adapter = AdapterOf(*entry, root, folders.dev))
            adapters.push_back(std::move(*adapter));
        entry.increment(error);
    }
    std::sort(adapters.begin(), adapters.end(), ComesFirst);
    return adapters;
}

std::optional<AdapterIdentity> AdapterIdentity::Parse(const std::string& text)
{
    AdapterIdentity identity;
    if (text.starts_with(ByIdFolder) && text.size() > ByIdFolder.size()) {
        identity.byIdPath_ = text;
        return identity;
    }
    // The prefix is accepted in either case, so "USB:0403:6001" works too. The by-id folder alone,
    // with no link name after it, also ends up here and is refused.
    if (!Lower(text.substr(0, UsbPrefix.size())).starts_with(UsbPrefix))
        return std::nullopt;
    const std::string rest = text.substr(UsbPrefix.size());
    const auto isHex = [](unsigned char c) { return std::isxdigit(c) != 0; };
    // Nine characters are four digits, a colon and four digits; the size test comes first because
    // the others index into the text.
    if (rest.size() < 9 || rest[4] != ':' || !std::all_of(rest.begin(), rest.begin() + 4, isHex)
        || !std::all_of(rest.begin() + 5, rest.begin() + 9, isHex))
        return std::nullopt;
    identity.vendorId_ = Lower(rest.substr(0, 4));
    identity.productId_ = Lower(rest.substr(5, 4));
    if (rest.size() == 9)
        return identity;
    // In "0403:6001:A1B2C3" the second colon is at 9 and the serial starts at 10. A colon with
    // nothing after it is refused rather than read as "no serial".
    if (rest[9] != ':' || rest.size() == 10)
        return std::nullopt;
    // Kept as typed, unlike the two numbers: Matches compares serials case-sensitively.
    identity.serial_ = rest.substr(10);
    return identity;
}

bool AdapterIdentity::Matches(const UsbAdapter& adapter) const
{
    if (!byIdPath_.empty())
        return adapter.ByIdName == fs::path(byIdPath_).filename().string();
    // Both sides hold lower-case numbers. Without a serial, two adapters of the same model both
    // match, and FindDevice takes the first in device-name order.
    return adapter.VendorId == vendorId_ && adapter.ProductId == productId_
           && (!serial_ || adapter.Serial == *serial_);
}

std::string AdapterIdentity::FindDevice(const SystemFolders& folders) const
{
    std::error_code error;
    // Tests the path as written in the settings, not below folders.dev.
    if (!byIdPath_.empty() && fs::exists(byIdPath_, error))
        return byIdPath_;
    for (const UsbAdapter& adapter : ListUsbAdapters(folders))
        if (Matches(adapter))
            return adapter.Device;
    return {};
}
