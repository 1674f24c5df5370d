#pragma once

#include <string_view>

struct DispatchOptions {
    bool readDataDump;  // "Read Data Dump"
    bool csvData;       // "CSVデータ作成"
    bool changesOnly;   // "変化のみ記録"
    bool analysis;      // "受信データ解析処理有効"
};

struct DispatchPlan {
    bool dump;
    bool csv;
    bool decode;
};

// The change filter holds back only the decoding; lastFrame is the report
// dispatched before, decoded or not.
DispatchPlan PlanDispatch(std::string_view report, std::string_view lastFrame, const DispatchOptions& options);
