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
        const std::lock_guard<std::mutex> hold(lock);
        parts.push_back({part, begin, end, std::this_thread::get_id()});
    });
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.part < b.part; });
    return parts;
}

class ParallelPartsTest : public ::testing::Test {
protected:
    void TearDown() override { SetMostParts(0); }
};

TEST_F(ParallelPartsTest, ThePartsCoverEveryItemOnceInOrder) {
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
        // The first part runs on the caller's thread, the others beside it.
        EXPECT_EQ(parts[0].thread, std::this_thread::get_id());
        for (size_t p = 1; p < parts.size(); ++p)
            EXPECT_NE(parts[p].thread, std::this_thread::get_id());
    }
}

TEST_F(ParallelPartsTest, TheFirstErrorInPartOrderIsRethrownOnceAllHaveEnded) {
    SetMostParts(4);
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
