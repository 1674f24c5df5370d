#pragma once
// Which readings are published: every Nth report (by its number, so that
// live reports and those caught up from the store agree), and with OnChange
// only those that differ from the last one published.
#include "store/StoreReader.h"

#include <optional>

class Thinning {
public:
    Thinning(int every, bool onChange) : every_(every < 1 ? 1 : every), onChange_(onChange) {}

    // A row covers the reports seq .. seq + repeats; it is wanted when one
    // of them is an Nth.
    bool wanted(const StoredReading& reading) const;
    // The row went out: the next ones are compared with it.
    void published(const StoredReading& reading) { last_ = reading; }

private:
    bool sameAsLast(const StoredReading& reading) const;

    int every_;
    bool onChange_;
    std::optional<StoredReading> last_;
};
