// The scanner library on its test backend: the devices, a scan at the asked resolution
// in colour, a device that cannot be opened and a scan stopped before it reads.
#include "platform/SaneScanner.h"
#include "support/SaneTestBackend.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class SaneScannerTest : public ::testing::Test {
protected:
    SaneScannerTest() { UseSaneTestBackend(); }
};

TEST_F(SaneScannerTest, ScansAFrameAtTheAskedResolutionInColour) {
    const QStringList devices = sane_scanner::Devices();
    EXPECT_TRUE(devices.contains("test:0")) << devices.join(',').toStdString();
    const ScanOutcome outcome = sane_scanner::Scan("test:0", 300, {});
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_FALSE(outcome.cancelled);
    const ScanFrame& frame = outcome.frame;
    // 80 x 100 mm at 300 dpi (at the backend's own 50 dpi it would be 157 x 196).
    EXPECT_NEAR(frame.width, 945, 1);
    EXPECT_NEAR(frame.height, 1181, 1);
    EXPECT_TRUE(frame.color);
    EXPECT_EQ(frame.depth, 8);
    EXPECT_EQ(frame.data.size(), qsizetype{frame.bytes_per_line} * frame.height);
    EXPECT_TRUE(std::all_of(frame.data.begin(), frame.data.end(), [](char byte) { return byte == 0; })) << "solid black";
}

TEST_F(SaneScannerTest, AMissingDeviceOrAStopGivesNoFrame) {
    const ScanOutcome missing = sane_scanner::Scan("nosuch:0", 300, {});
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_TRUE(missing.frame.data.isEmpty());

    std::stop_source stop;
    stop.request_stop();
    const ScanOutcome stopped = sane_scanner::Scan("test:0", 300, stop.get_token());
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_TRUE(stopped.error.isEmpty());
    EXPECT_TRUE(stopped.frame.data.isEmpty());
}

}  // namespace
