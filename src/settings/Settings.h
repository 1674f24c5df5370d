#pragma once
// The program's settings as the settings file gives them, and the keys that
// are written back at exit. No window: the main window applies the values.
#include "report/CsvRecord.h"
#include "serial/PortDevices.h"
#include "settings/IniFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Section [MQTT]: publishing readings and events to a broker. Paths are
// taken relative to the settings file's folder. Read only, never written
// back; the values are checked where they are used.
struct MqttSettings {
    std::string Host;        // empty: no publishing
    int Port = 0;            // 0: 1883, or 8883 with TLS
    std::string Prefix = "quenmark";
    std::string Unit;        // empty: the settings file's base name
    std::string ClientId;    // empty: <prefix>-<unit>
    int QoS = 1;
    int Every = 1;           // every Nth report
    bool OnChange = false;   // only reports that differ from the last one published
    int KeepAlive = 30;      // seconds
    std::string CaFile, CertFile, KeyFile;  // TLS when CaFile is set
    std::string User, PasswordFile;         // the password is read from its file at start

    bool enabled() const { return !Host.empty(); }
    bool tls() const { return !CaFile.empty(); }
    int portInEffect() const { return Port != 0 ? Port : tls() ? 8883 : 1883; }
};

// Section [Store]: the reading store beside the history file. Read only,
// never written back.
struct StoreSettings {
    bool Enabled = true;
    bool SyncEachReport = false;  // a transaction per report instead of one a second
    int KeepDays = 30;            // rows older than this go; 0 or less: no age limit
    int MaxMegabytes = 2048;      // the oldest rows go beyond this; 0 or less: no size limit
};

// Section [Web]: the read-only web part. Paths are taken relative to the
// settings file's folder. Read only, never written back; the values are
// checked where they are used.
struct WebSettings {
    std::string Listen;                 // HOST:PORT; empty: no web part
    std::string User, PasswordFile;     // basic authentication, the password read from its file
    std::string CertFile, KeyFile;      // TLS, both PEM

    bool enabled() const { return !Listen.empty(); }
};

struct Settings {  // every key, with its default
    std::string FormCaption = "Quenmark QV 1.0";
    int Comm = 0;  // as read; may lie outside 0..255 (see CommInRange)
    int BPS = 1;   // as read; the window keeps the speed group's index in range
    std::string LogName;
    bool RDD = true, VIEW = true, RDM = true, diffentDataOnly = true, FileSizeCheck = true, CsvData = true;
    bool Auto_Start = false, No_Close = false, Data_Log = true;
    bool PORT_SELECT = false, Report = false, NOTE_FUNCTION = false, DEBUG_FUNCTION = false;
    // [Port] AutoReopen: a lost port, or one that could not be opened, is
    // opened again as soon as its device is back.
    bool AutoReopen = true;
    // [Alarm] SilenceSeconds: seconds without a complete report, while the
    // port is open, before the unit is called silent; 0 or less: never.
    int SilenceSeconds = 5;
    // [Alarm] Records: alarm and status lamp changes go to the history; off
    // for sites whose tools expect none of these records.
    bool AlarmRecords = true;
    // [Dashboard] Flash: an alarm not yet acknowledged flashes in the
    // dashboard's list; off, it is shown steady in its own colours.
    bool DashboardFlash = true;
    // Section [Devices]: COM<n>=path, a relative path taken relative to the
    // settings file's folder. Keys that are not COM and a number from 1 to 255
    // are ignored; when a number occurs twice, the first entry counts.
    PortDevices Devices;
    // Optional section [CSV]: Scale1..Scale7, Offset5, Offset6 as decimal
    // numbers with at most four decimals. A missing or invalid value is 0, the
    // value the record uses when nothing sets it.
    CsvScales Csv;
    MqttSettings Mqtt;
    StoreSettings Store;
    WebSettings Web;
    // Section [Trend] as written, read only; the trend checks its keys.
    std::vector<std::pair<std::string, std::string>> Trend;
};

bool CommInRange(int comm);  // 0..255

// "/etc/quenmark/press.ini" -> "press": the name without folder and extension.
std::string FileBaseName(const std::string& path);
// The unit's name as the program shows and publishes it: [MQTT] Unit, or
// the settings file's base name.
std::string UnitName(const Settings& settings, const std::string& settingsPath);

Settings ReadSettings(const IniFile& file, const std::string& settingsFolder);

struct WrittenSettings {
    std::string FormCaption, LogName;
    int Comm;
    int BPS;
    bool RDD, VIEW, RDM, diffentDataOnly, FileSizeCheck, CsvData, Data_Log;
};

// Writes exactly the eleven keys that the program saves at exit, in the order
// in which it saves them; the switches it only reads are never written.
void WriteBackSettings(IniFile& file, const WrittenSettings& values);

// The executable's path with ".ini" in place of its extension, or appended
// when the file name has none ("build/quenmark" -> "build/quenmark.ini"). A
// leading dot (".quenmark") does not start an extension.
std::string SettingsPathFor(const std::string& executablePath);

// A profile integer: decimal with an optional sign, or hexadecimal after
// "0x", "0X" or "$" (no sign). Hexadecimal is a 32-bit pattern, so
// "0xFFFFFFFF" reads -1; more than 32 bits is out of range. Anything else
// (empty, trailing characters, out of the int range) gives `defaultValue`.
int ParseProfileInt(std::string_view text, int defaultValue);

// A decimal number with an optional sign and at most four decimals, exactly,
// as a count of ten-thousandths ("-5.25" -> -52500). std::nullopt when the
// text is not such a number or does not fit in 64 bits.
std::optional<std::int64_t> ParseTenThousandths(std::string_view text);
