// The README's account of the reading store, held to a store file made by
// the store's own code: its tables with their columns and types, its
// indexes and schema version, the kinds of event and the lamp table of the
// status bytes. A consumer reads the file by that account alone.
#include "monitor/Event.h"
#include "report/ReportLamps.h"
#include "store/AlarmStateTable.h"
#include "store/StoreDatabase.h"
#include "support/ReadmeText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <regex>
#include <set>
#include <string>

namespace {

using Lines = std::set<std::string>;

// Each row of a query, its columns as text (NULL as an empty one).
void EachRow(sqlite3* db, const std::string& sql, const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(query) == SQLITE_ROW)
        row(query);
    sqlite3_finalize(query);
}

std::string Text(sqlite3_stmt* query, int column)
{
    const auto* text = sqlite3_column_text(query, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

class StoreDocumentationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file as a first start leaves it: the writer's tables, and the
        // alarm states kept at the end.
        std::string error;
        ASSERT_TRUE(StoreDatabase::open(path, error)) << error;
        ASSERT_EQ(KeepAlarms(path, {}, 1000, error), KeepResult::Kept) << error;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(db); }

    // "table.column TYPE[ PRIMARY KEY][ NOT NULL][ DEFAULT x]" of the file.
    Lines Columns()
    {
        Lines columns;
        EachRow(db, "SELECT name FROM sqlite_master WHERE type = 'table'", [&](sqlite3_stmt* table) {
            const std::string name = Text(table, 0);
            EachRow(db, "PRAGMA table_info(" + name + ")", [&](sqlite3_stmt* column) {
                std::string line = name + '.' + Text(column, 1) + ' ' + Text(column, 2);
                line += sqlite3_column_int(column, 5) ? " PRIMARY KEY" : "";
                line += sqlite3_column_int(column, 3) ? " NOT NULL" : "";
                line += sqlite3_column_type(column, 4) != SQLITE_NULL ? " DEFAULT " + Text(column, 4) : "";
                columns.insert(line);
            });
        });
        return columns;
    }

    TemporaryFolder folder;
    const std::string path = folder.File("press.db");
    sqlite3* db = nullptr;
};

const std::string TablesSection = "The store's tables";

} // namespace

TEST_F(StoreDocumentationTest, TheTablesHaveTheColumnsAndTypesTheReadmeGives)
{
    Lines documented;
    for (const TableRow& row : TableRows(ReadmeSection(TablesSection))) {
        ASSERT_GE(row.size(), 3u);
        documented.insert(row[0] + '.' + row[1] + ' ' + row[2]);
    }
    EXPECT_EQ(documented, Columns());
}

TEST_F(StoreDocumentationTest, TheIndexesAndTheSchemaVersionAreThoseTheReadmeNames)
{
    const std::string section = ReadmeSection(TablesSection);
    // "`readings_time` on `readings(time_ms)`"
    Lines documented;
    const std::regex index(R"(`(\w+)`\s+on\s+`(\w+)\(([\w, ]+)\)`)");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), index); it != std::sregex_iterator(); ++it)
        documented.insert((*it)[1].str() + " on " + (*it)[2].str() + '(' + (*it)[3].str() + ')');
    Lines actual;
    EachRow(db, "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'",
            [&](sqlite3_stmt* found) {
                std::string columns;
                EachRow(db, "PRAGMA index_info(" + Text(found, 0) + ")", [&](sqlite3_stmt* column) {
                    columns += (columns.empty() ? "" : ", ") + Text(column, 2);
                });
                actual.insert(Text(found, 0) + " on " + Text(found, 1) + '(' + columns + ')');
            });
    EXPECT_EQ(documented, actual);

    std::smatch version;
    ASSERT_TRUE(std::regex_search(section, version, std::regex(R"(SQLite's `user_version`: (\d+))")));
    EachRow(db, "PRAGMA user_version",
            [&](sqlite3_stmt* found) { EXPECT_EQ(version[1].str(), Text(found, 0)); });
}

TEST(StoreDocumentation, TheKindsOfEventAreThoseTheProgramNames)
{
    Lines documented;
    for (const TableRow& row : TableRows(ReadmeSection("The kinds of event")))
        documented.insert(row.at(0));
    // Rows of a first-version file whose text told nothing are "unknown".
    Lines named{"unknown"};
    for (int kind = 0; kind <= static_cast<int>(EventKind::PortOpenReason); ++kind)
        named.insert(std::string(EventKindName(static_cast<EventKind>(kind))));
    EXPECT_EQ(documented, named);
}

TEST(StoreDocumentation, TheLampTableIsTheOneTheProgramReadsTheStatusBytesBy)
{
    // lamp | status byte | bit | lit when the bit is | kind
    Lines documented;
    for (const TableRow& row : TableRows(ReadmeSection("The lamp table"))) {
        ASSERT_EQ(row.size(), 5u);
        documented.insert(row[0] + ' ' + row[1] + ' ' + row[2] + ' ' + row[3] + ' ' + row[4]);
    }
    Lines lamps;
    for (const LampInfo& lamp : ReportLamps())
        lamps.insert(std::string(lamp.name) + ' ' + std::to_string(lamp.statusByte) + ' ' + std::to_string(lamp.bit)
                     + ' ' + (lamp.litWhenSet ? '1' : '0') + ' ' + (lamp.alarm ? "alarm" : "status"));
    EXPECT_EQ(documented, lamps);
}
