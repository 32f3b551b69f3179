// The effect and visualisation plug-in hosts on the test plug-ins the build makes, and
// their loading, ending and switching with the log lines the run keeps.
#include "library/EventLog.h"
#include "platform/SharedLibrary.h"
#include "platform/audio/AudioFormat.h"
#include "player/PluginLoader.h"
#include "support/ScratchDir.h"

#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The build supplies the directory as a string literal, which the compiler joins to the file
// pattern.
QString Plugin(const char* name) { return QStringLiteral(VELORAND_TEST_PLUGINS "/%1.so").arg(name); }

// A counter the plug-in exports.
int Exported(const QString& plugin, const char* name) {
    // A library that is already loaded is shared, so this reads the counters of the copy the host
    // is using. Once nobody holds it, opening it again would start them afresh. A name that is not
    // exported gives -1.
    SharedLibrary library = SharedLibrary::Open(plugin);
    const auto* value = static_cast<const int*>(library.Symbol(name));
    return value ? *value : -1;
}

// All samples of all channels have the same level, so the default block has 256 times kChannels
// equal values.
std::vector<float> Block(float level, int frames = 256) { return std::vector<float>(size_t(frames) * kChannels, level); }

// The one row of column x that is not black; -1 when none or more are.
int LitRow(const VisCanvas::Frame& frame, int x) {
    // Opaque black counts as background. A second lit row gives -1 at once, and so does a column
    // outside the picture, because the loop then never runs.
    int lit = -1;
    for (int y = 0; y < frame.height && x < frame.width; ++y) {
        if (frame.pixels[size_t(y * frame.width + x)] == 0xff000000u)
            continue;
        if (lit >= 0)
            return -1;
        lit = y;
    }
    return lit;
}

// The trace of a 0.5 level lies a quarter down a picture of that height.
bool QuarterDown(int row, int height) { return row >= 0 && std::abs(row - (height - 1) / 4.0) <= 1.0; }

// Plays the main window for the loader. Tests set the fields its answers come from and read back
// the counts of what it was asked to do. Pressing stop also sets stopped_by_user, so a test that
// wants another stop has to clear it.
class RecordingPluginRun : public PluginRun {
public:
    bool StoppedByUser() const override { return stopped_by_user; }
    void StopBtnClick() override {
        ++stops;
        stopped_by_user = true;
    }
    bool CurrentPortIdle() const override { return port_idle; }
    // The times are added up instead of slept through, so a wait of seconds costs the test nothing
    // and its length can still be checked.
    void SleepMs(int ms) override { slept += ms; }
    void WaitWithMessages(int ms) override { waited += ms; }
    void StopAndCloseOutput() override { ++output_closes; }
    void SetWaveOutBufferSize(int bytes) override { buffer = bytes; }
    void SetDSPButtonEnabled(bool on) override { dsp_button = on; }
    void SetVISButtonEnabled(bool on) override { vis_button = on; }
    bool DialogsLocked() const override { return locked; }
    QString ChoosePluginFile(const QString& title, const QString&, const QString& filter) override {
        // Title and filter share one entry, so a single comparison checks both. Returning an empty
        // chosen means the dialog was cancelled.
        titles << title + " " + filter;
        return chosen;
    }
    void HideSettingsWindow() override { ++hides; }
    void* MainWindowHandle() const override { return nullptr; }
    void* MakeVISWindow() override {
        vis_window = true;
        // The address of the flag acts as the window handle: not null, and easy to compare with
        // the parent the plug-in was given.
        return &vis_window;
    }
    void DropVISWindow() override { vis_window = false; }
    bool StartUpOver() const override { return true; }
    bool VISPanelShown() const override { return vis_shown; }
    void RepaintMainWindow() override {}

    bool stopped_by_user = false, port_idle = true, locked = false, vis_shown = true;
    bool dsp_button = true, vis_button = true, vis_window = false;
    int stops = 0, slept = 0, waited = 0, output_closes = 0, buffer = 0, hides = 0;
    QString chosen;
    QStringList titles;
};

class PluginHostsTest : public ::testing::Test {
protected:
    PluginHostsTest() { EventLogPath = scratch_.file("EventLog.txt"); }
    ~PluginHostsTest() override { EventLogPath.clear(); }
    QString Log() const { return QString::fromUtf8(scratch_.read("EventLog.txt")); }

    ScratchDir scratch_;
    MainSettings settings_;
    RecordingPluginRun run_;
    DspPluginHost dsp_;
    VisPluginHost vis_;
    // Declared last because it is built from the members above it, and it is destroyed before
    // them.
    PluginLoader loader_{settings_, run_, dsp_, vis_, scratch_.path()};
};

TEST_F(PluginHostsTest, TheEffectModuleChangesTheChainsBlocksWhileItRunsAndIsEnabled) {
    // Held open, so the counters stay loaded after the host closes its file.
    const SharedLibrary counters = SharedLibrary::Open(Plugin("DSPHalve"));
    const std::vector<float> input = Block(0.5f);
    // Comparing addresses, not values, shows that the block itself is handed back without a copy.
    EXPECT_EQ(dsp_.Process(input).data(), input.data()) << "nothing open: the block passes";
    ASSERT_TRUE(dsp_.OpenFile(Plugin("DSPHalve")));
    EXPECT_EQ(dsp_.ModuleCount(), 1);
    EXPECT_EQ(dsp_.Description(), "Halve the level");
    // Only the change is checked, since the counter goes on for as long as the library stays
    // loaded.
    const int inits = Exported(Plugin("DSPHalve"), "halve_inits");
    ASSERT_TRUE(dsp_.StartModule());
    EXPECT_EQ(Exported(Plugin("DSPHalve"), "halve_inits"), inits + 1);

    const std::span<const float> halved = dsp_.Process(input);
    ASSERT_EQ(halved.size(), input.size());
    for (float x : halved)
        ASSERT_FLOAT_EQ(x, 0.25f);
    // Switching the effect off leaves the module running but passes the block on at 0.5. Switching
    // it on again makes sure that the unchanged level after the close below comes from the close.
    dsp_.SetEnabled(false);
    EXPECT_FLOAT_EQ(dsp_.Process(input)[0], 0.5f);
    dsp_.SetEnabled(true);

    const int quits = Exported(Plugin("DSPHalve"), "halve_quits");
    // Closing the file also ends the running module, so its quit count rises by one without a
    // separate stop.
    dsp_.CloseFile();
    EXPECT_EQ(Exported(Plugin("DSPHalve"), "halve_quits"), quits + 1);
    EXPECT_FALSE(dsp_.Running());
    EXPECT_FLOAT_EQ(dsp_.Process(input)[0], 0.5f);
}

TEST_F(PluginHostsTest, OnlyAModuleThatStartedCountsAsLoaded) {
    struct Case {
        QString path;
        bool loaded;
        const char* logged;
    };
    // The failures come at different stages: a module that refuses to start, a file of the wrong
    // kind, a missing file and an empty name. They must all end with no file open.
    const Case cases[] = {
        {Plugin("DSPHalve"), true, "Loaded Plugin "},
        {Plugin("DSPRefuse"), false, "Error Loading Plugin "},
        {Plugin("VISCount"), false, "Error Loading Plugin "},  // no effect header
        {scratch_.file("DSPMissing.so"), false, "Error Loading Plugin "},
        {QString(), false, "Error Loading Plugin "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Emptied so that a line from the row before cannot satisfy the checks of this one.
        scratch_.write("EventLog.txt", "");
        EXPECT_EQ(loader_.LoadDSPFile(c.path), c.loaded);
        EXPECT_EQ(dsp_.Running(), c.loaded);
        EXPECT_EQ(dsp_.FileOpen(), c.loaded);
        EXPECT_TRUE(Log().contains(c.logged + c.path));
        // "Error Loading Plugin" does not contain "Loaded Plugin", so the shorter text tells
        // success from failure.
        EXPECT_EQ(Log().contains("Loaded Plugin"), c.loaded);
        // The next row must start with nothing loaded, or the effect from this one would still
        // count as running.
        dsp_.CloseFile();
    }
}

TEST_F(PluginHostsTest, LoadingFromTheDialogEndsTheRunningPluginAndStopsThePlayerFirst) {
    ASSERT_TRUE(loader_.LoadDSPFile(Plugin("DSPHalve")));
    // The configured size, which the loader has to give back to the output when no effect is left.
    settings_.Performance.WaveOutBufferSize = 16384;

    // Cancelled: no plug-in, a stopped player, the configured buffer.
    EXPECT_FALSE(loader_.LoadDSPPlugin());
    // The running plug-in was ended before the dialog was answered, so cancelling does not bring
    // it or the player back.
    EXPECT_EQ(run_.stops, 1);
    EXPECT_EQ(run_.output_closes, 1);
    EXPECT_FALSE(dsp_.FileOpen());
    EXPECT_EQ(run_.buffer, 16384);
    EXPECT_TRUE(run_.dsp_button);
    EXPECT_EQ(run_.titles, QStringList{"Open DSP Plugin DSP Files (DSP*.dll DSP*.so)"});

    // Chosen: loaded and named, and the settings window hidden.
    run_.stopped_by_user = false;
    run_.chosen = Plugin("DSPHalve");
    EXPECT_TRUE(loader_.LoadDSPPlugin());
    EXPECT_EQ(run_.stops, 2);
    // With an effect chosen the output gets this size instead of the configured 16384.
    EXPECT_EQ(run_.buffer, DspEndBufferBytes);
    EXPECT_EQ(run_.hides, 1);
    EXPECT_TRUE(dsp_.Running());
    EXPECT_EQ(settings_.Plugin.DSPName, Plugin("DSPHalve"));
    EXPECT_TRUE(Log().contains("Initializing DSP Plugin"));

    // A file that does not start: true (a file was chosen), nothing loaded, the name kept.
    run_.chosen = Plugin("DSPRefuse");
    EXPECT_TRUE(loader_.LoadDSPPlugin());
    // The plug-in that was running has been ended too, so a failed choice leaves no effect at all,
    // although the settings still name the last one that worked.
    EXPECT_FALSE(dsp_.FileOpen());
    EXPECT_EQ(settings_.Plugin.DSPName, Plugin("DSPHalve"));

    // Locked dialogs: no dialog, no file.
    run_.locked = true;
    run_.titles.clear();
    // The lock is checked before the dialog opens, so no title is recorded.
    EXPECT_FALSE(loader_.LoadDSPPlugin());
    EXPECT_TRUE(run_.titles.isEmpty());
}

TEST_F(PluginHostsTest, EndDSPWaitsForASilentPortAtMostTwoSeconds) {
    ASSERT_TRUE(loader_.LoadDSPFile(Plugin("DSPHalve")));
    // With the player already stopped, EndDSP has no button to press, but a port that never falls
    // idle keeps it waiting until its limit.
    run_.stopped_by_user = true;
    run_.port_idle = false;
    loader_.EndDSP();
    EXPECT_EQ(run_.stops, 0) << "already stopped by the user";
    // The wait has to reach the limit. The margin above it leaves room for one more step of the
    // loop and up to a second of other pauses.
    EXPECT_LE(run_.slept, DspPortWaitMs + 10 + 1000);
    EXPECT_GE(run_.slept, DspPortWaitMs);
    EXPECT_TRUE(Log().contains("did not fall silent"));
    // The plug-in is closed and the output shut even though the port never became idle.
    EXPECT_FALSE(dsp_.FileOpen());
    EXPECT_EQ(run_.output_closes, 1);
}

TEST_F(PluginHostsTest, EnDisDSPFlipsARunningModule) {
    // With no module running the call must leave the switch on, or an effect loaded later would
    // start out disabled.
    loader_.EnDisDSP();
    EXPECT_TRUE(dsp_.Enabled()) << "nothing runs";
    ASSERT_TRUE(loader_.LoadDSPFile(Plugin("DSPHalve")));
    loader_.EnDisDSP();
    EXPECT_FALSE(dsp_.Enabled());
    EXPECT_TRUE(Log().contains("DSP Plugin Disabled"));
    loader_.EnDisDSP();
    EXPECT_TRUE(dsp_.Enabled());
    EXPECT_TRUE(Log().contains("DSP Plugin Enabled"));
}

TEST_F(PluginHostsTest, TheVisualisationRendersTheChainsSoundOnItsOwnThreadInItsOwnWindow) {
    // Hidden panel and no floating window: the load is turned down before anything is opened or
    // logged.
    run_.vis_shown = false;
    EXPECT_FALSE(loader_.LoadVISFile(Plugin("VISCount"))) << "the panel waits and the window is not floating";
    EXPECT_FALSE(Log().contains("Plugin"));
    EXPECT_FALSE(run_.vis_window);
    // A floating window does not need the panel, so loading is now tried although the panel is
    // still hidden.
    settings_.Plugin.FloatVIS = true;
    EXPECT_FALSE(loader_.LoadVISFile(scratch_.file("VISMissing.so")));
    EXPECT_FALSE(run_.vis_window) << "a failed load leaves no window";
    // Without a size the canvas hands out no frame to draw on, so it is set before the render
    // thread starts.
    vis_.Canvas().SetSize(64, 32);
    ASSERT_TRUE(loader_.LoadVISFile(Plugin("VISCount")));
    EXPECT_TRUE(run_.vis_window);
    EXPECT_EQ(vis_.ModuleCount(), 2);
    EXPECT_EQ(vis_.Description(), "Counter");
    EXPECT_EQ(settings_.Plugin.VISName, Plugin("VISCount"));
    EXPECT_TRUE(Log().contains("Loaded Plugin " + Plugin("VISCount")));

    const std::vector<float> input = Block(0.5f, 1024);
    // Held until the end of the test, so the counters can still be read after EndVIS has closed
    // the host's own copy.
    SharedLibrary counters = SharedLibrary::Open(Plugin("VISCount"));
    auto* peak = static_cast<int*>(counters.Symbol("vis_peak"));
    ASSERT_NE(peak, nullptr);
    const QDeadlineTimer deadline(5000);
    // The render thread writes this value while the test reads it, hence the atomic load. Blocks
    // are fed until the peak reaches 64, or for five seconds at most so that a silent plug-in
    // cannot hang the test.
    while (__atomic_load_n(peak, __ATOMIC_ACQUIRE) < 64 && !deadline.hasExpired()) {
        ASSERT_EQ(vis_.Process(input).data(), input.data()) << "the sound passes unchanged";
        QThread::msleep(1);
    }
    EXPECT_EQ(__atomic_load_n(static_cast<void**>(counters.Symbol("vis_parent")), __ATOMIC_ACQUIRE), &run_.vis_window)
        << "its parent is the window made for it";
    VisCanvas::Frame frame;
    const QDeadlineTimer drawn(5000);
    // The empty frame has no lit row, so the loop runs at least once. At a height of 32 the line
    // is expected at 31 / 4 = 7.75, which accepts rows 7 and 8.
    while (!QuarterDown(LitRow(frame, 40), frame.height) && !drawn.hasExpired()) {
        QThread::msleep(1);
        frame = vis_.Canvas().LastFrame();
    }
    // The loop may also end on its deadline, so the frame is checked again here.
    ASSERT_EQ(frame.width, 64);
    ASSERT_EQ(frame.height, 32);
    EXPECT_TRUE(QuarterDown(LitRow(frame, 40), frame.height)) << "a 0.5 level is drawn a quarter down from the top";

    // Read before the module is ended, so that exactly one quit can be shown.
    const int quits = Exported(Plugin("VISCount"), "vis_quits");
    loader_.EndVIS();
    EXPECT_FALSE(vis_.Running());
    EXPECT_EQ(Exported(Plugin("VISCount"), "vis_quits"), quits + 1);
    EXPECT_GT(Exported(Plugin("VISCount"), "vis_renders"), 0);
    EXPECT_EQ(Exported(Plugin("VISCount"), "vis_peak"), 64) << "the waveform of a 0.5 level";
    EXPECT_EQ(run_.waited, 3000) << "the run goes on while the module ends";
    EXPECT_EQ(run_.slept, 0);
}

// The canvas hands the render thread a frame of the window's size and shows it only once
// presented; a frame drawn before a resize stays until the next one.
TEST(VisCanvasTest, AFrameOfTheWindowsSizeShowsOncePresented) {
    VisCanvas canvas;
    int presented = 0;
    canvas.Presented = [&] { ++presented; };
    VelorandVisCanvas* c = canvas.Interface();
    int width = -1, height = -1, stride = -1;
    EXPECT_EQ(c->begin_frame(c, &width, &height, &stride), nullptr) << "no size yet";
    EXPECT_EQ(width, 0);
    // Presenting when no frame was handed out must not call the callback.
    c->present(c);
    EXPECT_EQ(presented, 0);
    canvas.SetSize(100000, 10);
    EXPECT_EQ(c->begin_frame(c, &width, &height, &stride), nullptr) << "a size past any screen";

    canvas.SetSize(3, 2);
    unsigned int* pixels = c->begin_frame(c, &width, &height, &stride);
    ASSERT_NE(pixels, nullptr);
    // The stride equals the width of 3, so it counts pixels and not bytes.
    EXPECT_EQ((std::vector<int>{width, height, stride}), (std::vector<int>{3, 2, 3}));
    for (int i = 0; i < 6; ++i)
        pixels[i] = 0xff000000u + unsigned(i);
    // The pixels are written but not yet presented, so a reader still gets the empty frame from
    // before.
    EXPECT_TRUE(canvas.LastFrame().pixels.empty()) << "not before present";
    c->present(c);
    EXPECT_EQ(presented, 1);
    VisCanvas::Frame frame = canvas.LastFrame();
    EXPECT_EQ(frame.width, 3);
    EXPECT_EQ(frame.height, 2);
    EXPECT_EQ(frame.pixels, (std::vector<uint32_t>{0xff000000u, 0xff000001u, 0xff000002u, 0xff000003u, 0xff000004u,
                                                    0xff000005u}));

    canvas.SetSize(2, 2);
    // The new size applies to the next frame handed out; until that one is presented, readers keep
    // the whole 3 by 2 picture.
    EXPECT_EQ(canvas.LastFrame().width, 3) << "until the next frame";
    pixels = c->begin_frame(c, &width, &height, &stride);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(stride, 2);
    // In a 2 by 2 frame index 3 is the lower right pixel. The other three must come out opaque
    // black, which shows that a new frame starts cleared and not with pixels of the old one.
    pixels[3] = 0xffffffffu;
    c->present(c);
    frame = canvas.LastFrame();
    EXPECT_EQ(frame.pixels, (std::vector<uint32_t>{0xff000000u, 0xff000000u, 0xff000000u, 0xffffffffu}));
    // Clearing also takes away a frame that was already presented.
    canvas.Clear();
    EXPECT_TRUE(canvas.LastFrame().pixels.empty());
}

}  // namespace
