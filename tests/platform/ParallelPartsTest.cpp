/*
 * Checks that RunInParts cuts a range of items into touching parts, runs them on several threads,
 * and reports errors by part number, and that PartCount foretells how many parts there will be.
 * PartsOf records every call of the callback and returns the records sorted by part, so that a
 * test can walk them in order. The limit set through SetMostParts outlasts a test, which is why
 * the fixture puts it back to 0 afterwards.
 */
#include "platform/ParallelParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct Part {
    int part;
    qsizetype begin, end;
    std::thread::id thread;
};

std::vector<Part> PartsOf(qsizetype count, qsizetype min_part) {
    std::mutex lock;
    std::vector<Part> parts;
    RunInParts(count, min_part, [&](int part, qsizetype begin, qsizetype end) {
        // Parts may call back at the same time, and push_back on a shared vector needs the lock.
        const std::lock_guard<std::mutex> hold(lock);
        parts.push_back({part, begin, end, std::this_thread::get_id()});
    });
    // The records arrive in the order the threads got the lock, not in part order.
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.part < b.part; });
    return parts;
}

class ParallelPartsTest : public ::testing::Test {
protected:
    void TearDown() override { SetMostParts(0); }
};

TEST_F(ParallelPartsTest, ThePartsCoverEveryItemOnceInOrder) {
    // The expected count is count / min_part rounded down, then held between 1 and most: 250 / 100
    // gives 2, 1000 / 100 gives 10 and is cut to 8, and 99 / 100 gives 0 and is raised to 1.
    const struct {
        int most;
        qsizetype count, min_part;
        int parts;
    } cases[] = {
        {8, 0, 100, 1},    {8, 99, 100, 1},  {8, 100, 100, 1}, {8, 250, 100, 2},
        {8, 1000, 100, 8}, {3, 1000, 100, 3}, {7, 1001, 1, 7},  {1, 5000, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, parts of " << c.min_part << ", at most " << c.most);
        SetMostParts(c.most);
        EXPECT_EQ(PartCount(c.count, c.min_part), c.parts);
        const std::vector<Part> parts = PartsOf(c.count, c.min_part);
        ASSERT_EQ(int(parts.size()), c.parts);
        qsizetype next = 0;
        for (int p = 0; p < c.parts; ++p) {
            EXPECT_EQ(parts[size_t(p)].part, p);
            EXPECT_EQ(parts[size_t(p)].begin, next);
            EXPECT_LE(parts[size_t(p)].begin, parts[size_t(p)].end);
            next = parts[size_t(p)].end;
        }
        EXPECT_EQ(next, c.count);
        EXPECT_EQ(parts[0].thread, std::this_thread::get_id());
    }
}

TEST_F(ParallelPartsTest, PartsThatSplitAgainAndCallersAtOnceAllGetTheirItems) {
    SetMostParts(4);
    constexpr qsizetype kCount = 4000;
    const auto sum_in_parts = [](qsizetype count) {
        // Each part adds only to its own element, so no lock is needed.
        std::vector<qsizetype> sums(size_t(PartCount(count, 1)), 0);
        RunInParts(count, 1, [&](int part, qsizetype begin, qsizetype end) {
            // A part that splits its own items: they run on its thread.
            std::vector<qsizetype> inner(size_t(PartCount(end - begin, 1)), 0);
            // The inner range starts at 0 again, so begin is added back to get the item's number.
            RunInParts(end - begin, 1, [&](int p, qsizetype b, qsizetype e) {
                for (qsizetype i = b; i < e; ++i)
                    inner[size_t(p)] += begin + i;
            });
            for (const qsizetype sum : inner)
                sums[size_t(part)] += sum;
        });
        qsizetype total = 0;
        for (const qsizetype sum : sums)
            total += sum;
        return total;
    };
    qsizetype other = 0;
    std::thread beside([&] {
        for (int round = 0; round < 20; ++round)
            other += sum_in_parts(kCount);
    });
    qsizetype here = 0;
    for (int round = 0; round < 20; ++round)
        here += sum_in_parts(kCount);
    // The other thread writes its total until it ends, so the total may be read only after the
    // join.
    beside.join();
    EXPECT_EQ(here, 20 * kCount * (kCount - 1) / 2);
    EXPECT_EQ(other, here);
}

TEST_F(ParallelPartsTest, TheFirstErrorInPartOrderIsRethrownOnceAllHaveEnded) {
    SetMostParts(4);
    // Elements of char are separate memory, whereas vector<bool> packs its flags, and writes from
    // several threads could then collide.
    std::vector<char> ended(4, false);
    try {
        RunInParts(400, 1, [&](int part, qsizetype, qsizetype) {
            if (part == 3)
                throw std::runtime_error("part 3");
            if (part == 1)
                throw std::runtime_error("part 1");
            ended[size_t(part)] = true;
        });
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "part 1");
    }
    EXPECT_TRUE(ended[0]);
    EXPECT_TRUE(ended[2]);
}

}  // namespace
