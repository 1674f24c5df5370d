#pragma once
// The switches of the receive road that the operator can change while it
// runs; all on by default.
struct MonitorSwitches {
    bool readDataDump = true;   // dump of every complete report ("Read Data Dump")
    bool realTimeDump = true;   // dump of every received block ("RealTime Dump Mode")
    bool analysis = true;       // decode onto the monitor page ("受信データ解析処理有効")
    bool changesOnly = true;    // decode only what changed ("変化のみ記録")
    bool csvData = true;        // CSV data records ("CSVデータ作成")
    bool dataLog = true;        // raw byte records ("データ履歴機能有効")
    // Written back as FileSizeCheck; the size check in effect is the one
    // read at start ("履歴ファイル制限有効").
    bool fileSizeCheck = true;
};
