/*
 * Walks the text once with a byte position: run collects rows, readRow collects fields up to CR
 * LF, and one of two readers takes each field. An error travels up as a non-empty string and ends
 * the parse; the row it arose in is still stored, as the last one.
 */
#include "support/StrictCsv.h"

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    StrictCsv run()
    {
        StrictCsv csv;
        while (at_ < text_.size() && csv.error.empty()) {
            std::vector<std::string> row;
            csv.error = readRow(row);
            // The row is not stored yet, hence the + 1 for its number counted from one.
            if (csv.error.empty() && !csv.rows.empty() && row.size() != csv.rows.front().size())
                csv.error = "row " + std::to_string(csv.rows.size() + 1) + " has " + std::to_string(row.size())
                            + " fields, the first " + std::to_string(csv.rows.front().size());
            csv.rows.push_back(std::move(row));
        }
        return csv;
    }

private:
    std::string fail(const std::string& what) const { return what + " at byte " + std::to_string(at_); }

    std::string readRow(std::vector<std::string>& row)
    {
        for (;;) {
            std::string field;
            const std::string error = peek() == '"' ? readQuoted(field) : readPlain(field);
            if (!error.empty())
                return error;
            row.push_back(std::move(field));
            if (peek() == ',') {
                ++at_;
                continue;
            }
            // An unquoted field also stops at a lone CR, which fails here.
            if (text_.substr(at_, 2) == "\r\n") {
                at_ += 2;
                return {};
            }
            // For example "a"x stops behind the closing quote and reports a stray character at
            // byte 3.
            return at_ >= text_.size() ? fail("no CR LF after the last row") : fail("stray character");
        }
    }

    std::string readPlain(std::string& field)
    {
        while (at_ < text_.size() && peek() != ',' && peek() != '\r') {
            if (peek() == '"' || peek() == '\n')
                return fail("quote or line feed in an unquoted field");
            field += text_[at_++];
        }
        return {};
    }

    std::string readQuoted(std::string& field)
    {
        ++at_;
        for (;;) {
            if (at_ >= text_.size())
                return fail("unterminated quoted field");
            const char c = text_[at_++];
            if (c != '"') {
                field += c;
                continue;
            }
            // A quote followed by another stands for one quote, so "a""b" reads as a"b; otherwise
            // it closes the field.
            if (peek() != '"')
                return {};
            field += '"';
            ++at_;
        }
    }

    // Gives NUL at the end, which matches no delimiter; loops that must tell the end from a real
    // NUL byte compare `at_` themselves.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

StrictCsv ParseStrictCsv(std::string_view text)
{
    return Parser(text).run();
}
