#pragma once
// A store written by the real writer, exported into the test's folder and
// read back strictly.
#include "export/Exporter.h"
#include "store/StoreFixture.h"
#include "support/StrictCsv.h"

#include <QDateTime>

class ExportFixture : public StoreFixture {
protected:
    ExportOptions OptionsFor(const QString& outName) const
    {
        ExportOptions options;
        options.storePath = store->path();
        options.outPath = temp.fileStd(outName);
        return options;
    }
    // The rows of an exported file, with its byte-order mark taken off.
    StrictCsv ReadBack(const QString& outName, bool expectMark = true) const
    {
        QByteArray bytes = temp.read(outName);
        if (expectMark) {
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
            bytes.remove(0, 3);
        }
        StrictCsv csv = ParseStrictCsv(bytes.toStdString());
        EXPECT_EQ(csv.error, "");
        return csv;
    }
    // As a spreadsheet shows local time: "2007-07-17 20:39:05.100".
    std::string LocalText(std::int64_t ms) const
    {
        return QDateTime::fromMSecsSinceEpoch(StartMs() + ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
    }
};
