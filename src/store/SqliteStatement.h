#pragma once
// A prepared SQLite statement that finalizes itself; the reader and the
// writer share it so that no path forgets a finalize.
#include <sqlite3.h>

#include <cstdint>
#include <string>

class SqliteStatement {
public:
    SqliteStatement() = default;
    // On failure the statement stays empty and `error` holds SQLite's text.
    SqliteStatement(sqlite3* db, const char* sql, std::string& error);
    ~SqliteStatement() { sqlite3_finalize(statement_); }
    SqliteStatement(SqliteStatement&& other) noexcept : statement_(other.statement_) { other.statement_ = nullptr; }
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    explicit operator bool() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

    // Clears the last run and its bindings, ready for the next.
    void reset()
    {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    // NaN goes in as NULL.
    void bindReal(int index, double value);
    void bindText(int index, const std::string& text)
    {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(statement_); }

    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    // NULL comes out as NaN.
    double real(int column) const;
    std::string text(int column) const;

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Runs `sql` (one or more statements) without results; false with SQLite's
// text in `error`.
bool ExecSql(sqlite3* db, const char* sql, std::string& error);
