#include "monitor/ReadingNumbers.h"

#include "monitor/NumberFile.h"

#include <algorithm>

void ReadingNumbers::open(const std::string& path)
{
    path_ = path;
    opened_ = true;
    if (!path_.empty())
        next_ = std::max(next_, ReadNumberFile(path_).value_or(1));
    reservedUpTo_ = next_;
}

void ReadingNumbers::keepAbove(std::int64_t seq)
{
    next_ = std::max(next_, seq + 1);
}

std::int64_t ReadingNumbers::take(std::string& error)
{
    if (next_ >= reservedUpTo_)
        Reserve(error);
    return next_++;
}

void ReadingNumbers::Reserve(std::string& error)
{
    // Failing or not, the next block is taken: a mark that cannot be moved
    // is tried again one block later, not at every report.
    reservedUpTo_ = next_ + block_;
    if (path_.empty())
        return;
    std::string problem;
    if (WriteNumberFile(path_, reservedUpTo_, problem)) {
        failing_ = false;
        return;
    }
    if (!failing_)
        error = problem;
    failing_ = true;
}

bool ReadingNumbers::close(std::string& error)
{
    if (path_.empty() || !opened_)
        return true;
    opened_ = false;
    return WriteNumberFile(path_, next_, error);
}
