/*
 * Lists the speeds in ascending order, numeric labels padded to equal width; the last row holds a
 * marker, not a rate.
 */
#include "serial/BaudTable.h"

const std::array<TBaudEntry, 14> BaudTable{{
    {110, "   110bps"},
    {300, "   300bps"},
    {600, "   600bps"},
    {1200, "  1200bps"},
    {2400, "  2400bps"},
    {4800, "  4800bps"},
    {9600, "  9600bps"},
    {14400, " 14400bps"},
    {19200, " 19200bps"},
    {38400, " 38400bps"},
    {56000, " 56000bps"},
    {128000, "128000bps"},
    {256000, "256000bps"},
    {UserDefinedSpeed, "ﾕｰｻﾞｰ定義"},
}};
