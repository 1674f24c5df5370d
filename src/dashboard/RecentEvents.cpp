/*
 * Keeps the newest events as rows, dropping the oldest beyond the limit.
 */
#include "dashboard/RecentEvents.h"

void RecentEvents::eventHappened(const Event& event)
{
    rows_.push_back(RowOf(event));
    if (rows_.size() > EventRows::MaxRows)
        rows_.pop_front();
}
