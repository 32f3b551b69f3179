#pragma once
// Passes over the whole library table (tens of megabytes of lines) split into
// contiguous parts that run at once, one on each core.
#include <QtGlobal>

#include <functional>

// The most parts at once; 0 (the default) for one per core. Any number gives
// the same results: tests set it to run the split paths on any machine.
void SetMostParts(int parts);

// How many parts RunInParts makes of count items: one per core, but none
// smaller than min_part items, and at least one.
int PartCount(qsizetype count, qsizetype min_part);

// Calls work(part, begin, end) for the parts PartCount gives: part 0 on the
// caller's thread, the others on threads kept for them, or on the caller's
// while another caller's parts run there (or within a part). Part p covers
// [begin, end) and part p + 1 begins at that end; together they cover
// [0, count); the same count and min_part always give the same parts.
// Returns when every part has ended. A part may write only what
// belongs to its own items, and read what no part writes. An exception thrown
// by a part is rethrown here, the first one in part order, once all have ended.
void RunInParts(qsizetype count, qsizetype min_part,
                const std::function<void(int part, qsizetype begin, qsizetype end)>& work);
