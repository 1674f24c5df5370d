/*
 * Turns the lines of an IniFile into a Settings value and puts a saved subset back into the same
 * IniFile. ReadSettings starts from a fresh Settings and hands most of its defaults to the readers
 * as fallbacks, so a missing key leaves the default standing. Numbers go through strict parsers
 * that take the whole text or nothing, and a rejected text ends as a fallback or 0 rather than as
 * an error. WriteBackSettings changes the lines in memory only; the caller has to save the file
 * afterwards.
 */
#include "settings/Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace {

constexpr std::string_view SystemSection = "SYSTEM";
constexpr std::string_view PortSection = "Port";
constexpr std::string_view LogFileSection = "LogFile";
constexpr std::string_view DebugSection = "Debug";
constexpr std::string_view DevicesSection = "Devices";
constexpr std::string_view CsvSection = "CSV";
constexpr std::string_view AlarmSection = "Alarm";
constexpr std::string_view MqttSection = "MQTT";
constexpr std::string_view StoreSection = "Store";
constexpr std::string_view DashboardSection = "Dashboard";
constexpr std::string_view WebSection = "Web";

// Has to agree with the unit of 10000 in ParseTenThousandths, which is 10 to this power.
constexpr int DecimalPlaces = 4;

// Only a missing key or section gives the fallback. A key that is present with nothing after "="
// gives the empty string.
std::string ReadString(const IniFile& file, std::string_view section, std::string_view key, const std::string& fallback)
{
    return file.Value(section, key).value_or(fallback);
}

// Missing and unparsable values both give the fallback. The range is not checked here, so a caller
// gets whatever int the file holds.
int ReadInt(const IniFile& file, std::string_view section, std::string_view key, int fallback)
{
    const auto text = file.Value(section, key);
    return text ? ParseProfileInt(*text, fallback) : fallback;
}

// Any integer other than 0 is true, so "-1" and "0x10" switch on. Words are not integers: "false"
// with a fallback of true stays true.
bool ReadBool(const IniFile& file, std::string_view section, std::string_view key, bool fallback)
{
    return ReadInt(file, section, key, fallback ? 1 : 0) != 0;
}

// Only digits count: from_chars alone would also take a sign.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view digits, int base)
{
    if (digits.empty() || digits.front() == '-' || digits.front() == '+')
        return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // from_chars stops at the first character that is no digit and still reports success, so "12a"
    // is only rejected by comparing the end pointer.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// Parsed wider than 32 bits so that the value decides and not the number of digits: "0000000001"
// gives 1, while "100000000" is one more than 32 bits hold and is rejected.
std::optional<int> ParseHexPattern(std::string_view digits)
{
    const auto value = WholeNumber<std::uint64_t>(digits, 16);
    if (!value || *value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    // Going through the 32-bit unsigned type keeps the bit pattern, so FFFFFFFE becomes -2.
    return static_cast<int>(static_cast<std::uint32_t>(*value));
}

std::optional<int> ParseSignedDecimal(std::string_view text)
{
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    // Read the magnitude wider than int, so that INT_MIN itself is accepted.
    const auto magnitude = WholeNumber<std::int64_t>(text, 10);
    if (!magnitude)
        return std::nullopt;
    // Negating cannot overflow, because the magnitude was parsed without a sign and is at most the
    // largest 64-bit value.
    const auto value = negative ? -*magnitude : *magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// Leading zeros are accepted, so "COM7", "com7" and "COM007" name the same port. "COM" alone,
// "COM0" and "COM7x" give std::nullopt.
std::optional<int> PortNumberOfKey(std::string_view key)
{
    constexpr std::string_view prefix = "COM";
    // The size is tested first because std::equal reads as many characters of the key as the
    // prefix has; a shorter key would be read past its end.
    const bool prefixMatches = key.size() > prefix.size()
                               && std::equal(prefix.begin(), prefix.end(), key.begin(),
                                             [](char upper, char c) { return std::toupper(static_cast<unsigned char>(c)) == upper; });
    if (!prefixMatches)
        return std::nullopt;
    const auto number = WholeNumber<int>(key.substr(prefix.size()), 10);
    if (!number || *number < 1 || *number > PortDevices::MaxPort)
        return std::nullopt;
    return number;
}

PortDevices ReadDevices(const IniFile& file, const std::string& settingsFolder)
{
    PortDevices devices;
    for (const auto& [key, path] : file.Entries(DevicesSection)) {
        const auto number = PortNumberOfKey(key);
        // Compares port numbers, not key texts, as one port can be spelled in several ways: after
        // COM3=/dev/a, a later com03=/dev/b is skipped.
        if (number && !devices.entries().contains(*number))
            devices.set(*number, path, settingsFolder);
    }
    return devices;
}

// The result counts ten-thousandths, so "1.5" gives 15000.
std::int64_t ReadScale(const IniFile& file, const std::string& key)
{
    const auto text = file.Value(CsvSection, key);
    return text ? ParseTenThousandths(*text).value_or(0) : 0;
}

CsvScales ReadCsvScales(const IniFile& file)
{
    CsvScales scales;
    // Keys count from 1 and the array from 0: Scale1 lands in Scale[0].
    for (std::size_t k = 0; k < scales.Scale.size(); ++k)
        scales.Scale[k] = ReadScale(file, "Scale" + std::to_string(k + 1));
    scales.Offset5 = ReadScale(file, "Offset5");
    scales.Offset6 = ReadScale(file, "Offset6");
    return scales;
}

// Puts the settings folder before a relative path: "certs/ca.pem" with the folder "/etc/unit"
// becomes "/etc/unit/certs/ca.pem". With no folder given the path stays relative. "~" is not
// expanded, so "~/ca.pem" counts as relative too.
std::string ReadPath(const IniFile& file, std::string_view section, std::string_view key,
                     const std::string& settingsFolder)
{
    const std::string path = ReadString(file, section, key, {});
    // An empty path has to stay empty, because emptiness carries meaning: MqttSettings::tls()
    // would report TLS if a missing CaFile came back as the bare folder.
    if (path.empty() || path.front() == '/' || settingsFolder.empty())
        return path;
    return settingsFolder + "/" + path;
}

// Numbers are stored as read, so a QoS of 7 passes through. A Port of 0 also stays 0 until
// portInEffect() chooses one.
MqttSettings ReadMqtt(const IniFile& file, const std::string& settingsFolder)
{
    MqttSettings m;
    m.Host = ReadString(file, MqttSection, "Host", m.Host);
    m.Port = ReadInt(file, MqttSection, "Port", m.Port);
    m.Prefix = ReadString(file, MqttSection, "Prefix", m.Prefix);
    m.Unit = ReadString(file, MqttSection, "Unit", m.Unit);
    m.ClientId = ReadString(file, MqttSection, "ClientId", m.ClientId);
    m.QoS = ReadInt(file, MqttSection, "QoS", m.QoS);
    m.Every = ReadInt(file, MqttSection, "Every", m.Every);
    m.OnChange = ReadBool(file, MqttSection, "OnChange", m.OnChange);
    m.KeepAlive = ReadInt(file, MqttSection, "KeepAlive", m.KeepAlive);
    m.CaFile = ReadPath(file, MqttSection, "CaFile", settingsFolder);
    m.CertFile = ReadPath(file, MqttSection, "CertFile", settingsFolder);
    m.KeyFile = ReadPath(file, MqttSection, "KeyFile", settingsFolder);
    m.User = ReadString(file, MqttSection, "User", m.User);
    m.PasswordFile = ReadPath(file, MqttSection, "PasswordFile", settingsFolder);
    return m;
}

WebSettings ReadWeb(const IniFile& file, const std::string& settingsFolder)
{
    WebSettings w;
    w.Listen = ReadString(file, WebSection, "Listen", w.Listen);
    w.User = ReadString(file, WebSection, "User", w.User);
    w.PasswordFile = ReadPath(file, WebSection, "PasswordFile", settingsFolder);
    w.CertFile = ReadPath(file, WebSection, "CertFile", settingsFolder);
    w.KeyFile = ReadPath(file, WebSection, "KeyFile", settingsFolder);
    return w;
}

StoreSettings ReadStore(const IniFile& file)
{
    StoreSettings st;
    st.Enabled = ReadBool(file, StoreSection, "Enabled", st.Enabled);
    st.SyncEachReport = ReadBool(file, StoreSection, "SyncEachReport", st.SyncEachReport);
    st.KeepDays = ReadInt(file, StoreSection, "KeepDays", st.KeepDays);
    st.MaxMegabytes = ReadInt(file, StoreSection, "MaxMegabytes", st.MaxMegabytes);
    return st;
}

// Matches what ReadBool reads. The original number is not kept: a switch given as 2 in the file is
// written back as 1.
std::string BoolText(bool value)
{
    return value ? "1" : "0";
}

} // namespace

std::string FileBaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    // A dot in first place is part of the name, so ".ini" stays whole. Only the last extension
    // goes: "press.old.ini" gives "press.old".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string UnitName(const Settings& settings, const std::string& settingsPath)
{
    return settings.Mqtt.Unit.empty() ? FileBaseName(settingsPath) : settings.Mqtt.Unit;
}

bool CommInRange(int comm)
{
    return comm >= 0 && comm <= 255;
}

// The prefix alone picks the parser, and there is no second try. "-0x10" therefore goes to the
// decimal parser, stops at the 'x' and gives the default, as does a lone "$".
int ParseProfileInt(std::string_view text, int defaultValue)
{
    std::optional<int> value;
    if (text.starts_with("0x") || text.starts_with("0X"))
        value = ParseHexPattern(text.substr(2));
    else if (text.starts_with('$'))
        value = ParseHexPattern(text.substr(1));
    else
        value = ParseSignedDecimal(text);
    return value.value_or(defaultValue);
}

// Works on integers throughout, so no rounding occurs. "-5.25" splits into 5 and "25"; the
// fraction is padded to 2500, 5 * 10000 + 2500 makes 52500, and the sign is applied last.
std::optional<std::int64_t> ParseTenThousandths(std::string_view text)
{
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    const auto point = text.find('.');
    const auto wholeText = text.substr(0, point);
    const auto fractionText = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // A point needs one to four digits after it, so "5." and "1.23456" are rejected. ".5" fails
    // further down, because its whole part is empty.
    if (point != std::string_view::npos && (fractionText.empty() || fractionText.size() > DecimalPlaces))
        return std::nullopt;
    const auto whole = WholeNumber<std::int64_t>(wholeText, 10);
    auto fraction = fractionText.empty() ? std::optional<std::int64_t>(0) : WholeNumber<std::int64_t>(fractionText, 10);
    if (!whole || !fraction)
        return std::nullopt;
    // Pads by the length of the text, not by the parsed value, so that leading zeros count: "0.05"
    // parses to 5, has two places and becomes 500.
    for (auto places = fractionText.size(); places < DecimalPlaces; ++places)
        *fraction *= 10;
    constexpr std::int64_t unit = 10000;
    // Tested before the multiplication, since signed overflow is undefined. The largest magnitude
    // accepted is 922337203685477.5807.
    if (*whole > (std::numeric_limits<std::int64_t>::max() - *fraction) / unit)
        return std::nullopt;
    const auto magnitude = *whole * unit + *fraction;
    return negative ? -magnitude : magnitude;
}

// The section given for a key here has to be the one WriteBackSettings uses, or a saved value
// would not be read at the next start. Related switches can differ: VIEW is in SYSTEM, RDD and RDM
// are in Debug.
Settings ReadSettings(const IniFile& file, const std::string& settingsFolder)
{
    Settings s;
    s.FormCaption = ReadString(file, SystemSection, "FormCaption", s.FormCaption);
    s.Comm = ReadInt(file, PortSection, "Comm", s.Comm);
    s.BPS = ReadInt(file, PortSection, "BPS", s.BPS);
    s.LogName = ReadString(file, LogFileSection, "LogName", s.LogName);
    s.RDD = ReadBool(file, DebugSection, "RDD", s.RDD);
    s.VIEW = ReadBool(file, SystemSection, "VIEW", s.VIEW);
    s.RDM = ReadBool(file, DebugSection, "RDM", s.RDM);
    s.diffentDataOnly = ReadBool(file, LogFileSection, "diffentDataOnly", s.diffentDataOnly);
    s.FileSizeCheck = ReadBool(file, LogFileSection, "FileSizeCheck", s.FileSizeCheck);
    s.CsvData = ReadBool(file, SystemSection, "CSV-DATA", s.CsvData);
    s.Auto_Start = ReadBool(file, SystemSection, "Auto_Start", s.Auto_Start);
    s.No_Close = ReadBool(file, SystemSection, "No_Close", s.No_Close);
    s.Data_Log = ReadBool(file, LogFileSection, "Data_Log", s.Data_Log);
    s.PORT_SELECT = ReadBool(file, SystemSection, "PORT_SELECT", s.PORT_SELECT);
    s.Report = ReadBool(file, SystemSection, "Report", s.Report);
    s.NOTE_FUNCTION = ReadBool(file, SystemSection, "NOTE_FUNCTION", s.NOTE_FUNCTION);
    s.DEBUG_FUNCTION = ReadBool(file, DebugSection, "DEBUG_FUNCTION", s.DEBUG_FUNCTION);
    s.AutoReopen = ReadBool(file, PortSection, "AutoReopen", s.AutoReopen);
    s.SilenceSeconds = ReadInt(file, AlarmSection, "SilenceSeconds", s.SilenceSeconds);
    s.AlarmRecords = ReadBool(file, AlarmSection, "Records", s.AlarmRecords);
    s.DashboardFlash = ReadBool(file, DashboardSection, "Flash", s.DashboardFlash);
    s.Devices = ReadDevices(file, settingsFolder);
    s.Csv = ReadCsvScales(file);
    s.Mqtt = ReadMqtt(file, settingsFolder);
    s.Store = ReadStore(file);
    s.Web = ReadWeb(file, settingsFolder);
    s.Trend = file.Entries("Trend");
    return s;
}

// The order shows when keys are missing, since SetValue adds them as it goes: an empty file gets
// its sections as SYSTEM, LogFile, Port, Debug. Numbers are written in decimal, so a Comm given as
// "0x10" becomes "16".
void WriteBackSettings(IniFile& file, const WrittenSettings& values)
{
    file.SetValue(SystemSection, "FormCaption", values.FormCaption);
    file.SetValue(LogFileSection, "LogName", values.LogName);
    file.SetValue(PortSection, "Comm", std::to_string(values.Comm));
    file.SetValue(PortSection, "BPS", std::to_string(values.BPS));
    file.SetValue(DebugSection, "RDD", BoolText(values.RDD));
    file.SetValue(SystemSection, "VIEW", BoolText(values.VIEW));
    file.SetValue(DebugSection, "RDM", BoolText(values.RDM));
    file.SetValue(LogFileSection, "diffentDataOnly", BoolText(values.diffentDataOnly));
    file.SetValue(LogFileSection, "FileSizeCheck", BoolText(values.FileSizeCheck));
    file.SetValue(SystemSection, "CSV-DATA", BoolText(values.CsvData));
    file.SetValue(LogFileSection, "Data_Log", BoolText(values.Data_Log));
}

std::string SettingsPathFor(const std::string& executablePath)
{
    const auto slash = executablePath.rfind('/');
    const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = executablePath.rfind('.');
    // The dot must lie beyond the start of the file name. In "/opt/v1.2/press" the last dot
    // belongs to a folder, so the result is "/opt/v1.2/press.ini".
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    return (hasExtension ? executablePath.substr(0, dot) : executablePath) + ".ini";
}
