/*
 * Holds the parts of the statement wrapper that need more than one SQLite call. bindReal and real
 * mirror each other, so that a NaN survives its way through the file as NULL.
 */
#include "store/SqliteStatement.h"

#include <cmath>
#include <limits>
#include <utility>

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql, std::string& error)
{
    // The persistent flag tells SQLite that the statement will be kept and used many times.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    // The old statement passes to `other` and is finalized with it; assigning an empty temporary
    // therefore finalizes at once.
    std::swap(statement_, other.statement_);
    return *this;
}

void SqliteStatement::bindReal(int index, double value)
{
    if (std::isnan(value))
        sqlite3_bind_null(statement_, index);
    else
        sqlite3_bind_double(statement_, index, value);
}

double SqliteStatement::real(int column) const
{
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL)
        return std::numeric_limits<double>::quiet_NaN();
    return sqlite3_column_double(statement_, column);
}

std::string SqliteStatement::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The length is asked after the text, because fetching the text may convert it. Using the
    // length keeps embedded zero bytes.
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                 : std::string();
}

bool ExecSql(sqlite3* db, const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = message ? message : sqlite3_errmsg(db);
    // SQLite allocated the message, so it is freed here, after the copy; null is allowed.
    sqlite3_free(message);
    return false;
}
