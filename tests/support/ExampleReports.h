#pragma once
// Reports of the power unit for tests.
#include <string>

// The worked example report: 220 V, 04.5 A, 12.3 A, 050.0 %, 020.0 kHz,
// 035 and 040 degrees, status pairs "0F" and "FF".
inline std::string ExampleReport(char byte28 = 'x')
{
    return std::string("22004512305000200035040") + "0F" + "FF" + byte28 + "\n";
}

// A report with other values, for sequences.
inline std::string OtherReport()
{
    return std::string("19901204502500150025025") + "10" + "00" + "y" + "\n";
}
