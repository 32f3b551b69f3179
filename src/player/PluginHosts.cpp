/*
 * Opens plug-in libraries, starts a selected module and passes the player's sound to it. The
 * PluginFile templates find the header and collect the modules for both hosts. DspPluginHost calls
 * its module inside Process and returns the changed sound, while process_mutex_ keeps the module
 * from being ended in mid-call. VisPluginHost returns its input unchanged and leaves a copy in
 * sound_, from which a thread of its own feeds the module. In both hosts, opening a file first
 * ends the running module.
 */
#include "player/PluginHosts.h"

#include "platform/audio/AudioFormat.h"
#include "platform/audio/RealFft.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>

namespace {

template <typename Function>
Function As(void* symbol) {
    // Nothing checks the type: the caller must name the exact signature that belongs to the
    // exported symbol.
    return reinterpret_cast<Function>(symbol);
}

}  // namespace

// Takes the first of names that the library exports, even if asking it then yields no header. The
// members change only after a header is accepted. modules_ is appended to, not cleared here; both
// OpenFile methods call CloseFile beforehand.
template <typename Header, typename Module>
template <typename Ask>
bool PluginFile<Header, Module>::Open(const QString& path, std::initializer_list<const char*> names, const Ask& ask,
                                      QString* error) {
    QString reason;
    SharedLibrary library = SharedLibrary::Open(path, &reason);
    if (!library.IsOpen()) {
        if (error)
            *error = reason;
        return false;
    }
    Header* header = nullptr;
    for (const char* name : names) {
        if (void* symbol = library.Symbol(name)) {
            header = ask(name, symbol);
            break;
        }
    }
    if (!header || !header->get_module) {
        if (error)
            *error = QStringLiteral("no plug-in header");
        return false;
    }
    // A null module ends the list; the limit also ends it for a plug-in that never returns null.
    for (int i = 0; i < VELORAND_PLUGIN_MAX_MODULES; ++i) {
        Module* module = header->get_module(i);
        if (!module)
            break;
        modules_.push_back(module);
    }
    version_ = header->version;
    library_ = std::move(library);
    return true;
}

template <typename Header, typename Module>
Module* PluginFile<Header, Module>::Selected() const {
    return selected_ >= 0 && selected_ < ModuleCount() ? modules_[size_t(selected_)] : nullptr;
}

template <typename Header, typename Module>
Module* PluginFile<Header, Module>::Prepared() {
    // Fills in what the module may read from init onwards, so it must run before init. The module
    // keeps the address of this host's own library_ member, which must stay in place while the
    // module runs.
    Module* module = Selected();
    if (module) {
        module->parent_window = parent_;
        module->library = &library_;
    }
    return module;
}

// DspPluginHost

DspPluginHost::~DspPluginHost() { CloseFile(); }

bool DspPluginHost::OpenFile(const QString& path, QString* error) {
    CloseFile();
    void* parent = parent_;
    return Open(
        path, {"winampDSPGetHeader", "MMPlugInDSPGetHeader", "winampDSPGetHeader2"},
        [parent](const char* name, void* symbol) {
            // Only this entry point takes the parent window.
            if (std::string_view(name) == "winampDSPGetHeader2")
                return As<VelorandDspHeaderFunction2>(symbol)(parent);
            return As<VelorandDspHeaderFunction>(symbol)();
        },
        error);
}

bool DspPluginHost::StartModule() {
    StopModule();
    VelorandDspModule* module = Prepared();
    if (!module)
        return false;
    // A non-zero result means the module refused to start; quit is then not called. running_ is
    // set only after success, so Process cannot reach a module that is still initialising.
    if (module->init && module->init(module) != 0)
        return false;
    running_.store(module);
    return true;
}

void DspPluginHost::StopModule() {
    VelorandDspModule* module = nullptr;
    {
        // Waits for a Process call in progress; later calls find running_ null. So quit can run
        // after the lock is released without overlapping modify_samples.
        std::lock_guard lock(process_mutex_);
        module = running_.exchange(nullptr);
    }
    if (module && module->quit)
        module->quit(module);
}

void DspPluginHost::CloseFile() {
    // The module's quit is code inside the library, so it has to run before Forget.
    StopModule();
    Forget();
}

QString DspPluginHost::Description() const {
    const VelorandDspModule* module = running_.load();
    if (!module)
        module = Selected();
    return module && module->description ? QString::fromLocal8Bit(module->description) : QString();
}

std::span<const float> DspPluginHost::Process(std::span<const float> input) noexcept {
    // A cheap way out without the lock. running_ is read again under the lock, because StopModule
    // may have cleared it in between.
    if (!running_.load() || !enabled_.load() || input.empty())
        return input;
    std::lock_guard lock(process_mutex_);
    VelorandDspModule* module = running_.load();
    if (!module || !module->modify_samples)
        return input;
    const int frames = int(input.size() / kChannels);
    // Room for twice the frames: a module may give back more than it got.
    pcm_.assign(size_t(frames) * 2 * kChannels, 0);
    FloatToPcm16(input.first(size_t(frames) * kChannels), pcm_.data());
    // Keeps the count within pcm_: for 576 frames, a result of 1200 is taken as 1152 and a
    // negative one as 0. The span returned below points into out_ and holds only until the next
    // call.
    const int given = std::clamp(module->modify_samples(module, pcm_.data(), frames, 16, kChannels, kSampleRate), 0,
                                 frames * 2);
    out_.resize(size_t(given) * kChannels);
    for (size_t i = 0; i < out_.size(); ++i)
        out_[i] = Pcm16ToFloat(pcm_[i]);
    return out_;
}

// VisPluginHost

VisPluginHost::~VisPluginHost() { CloseFile(); }

bool VisPluginHost::OpenFile(const QString& path, QString* error) {
    CloseFile();
    return Open(
        path, {"winampVisGetHeader", "MMPlugInVisGetHeader"},
        [](const char*, void* symbol) { return As<VelorandVisHeaderFunction>(symbol)(); }, error);
}

bool VisPluginHost::StartModule() {
    StopModule();
    VelorandVisModule* module = Prepared();
    if (!module)
        return false;
    module->sample_rate = kSampleRate;
    module->channels = kChannels;
    canvas_.Clear();
    // Any other module's struct may end before the field.
    if (HeaderVersion() == VELORAND_VIS_CANVAS_VERSION)
        module->canvas = canvas_.Interface();
    // Reset before the thread exists, since a failing init sets it from there. The true returned
    // below therefore means only that the thread was started.
    quit_asked_.store(false);
    module_ = module;
    thread_ = std::jthread([this](std::stop_token stop) { RenderLoop(stop); });
    return true;
}

void VisPluginHost::StopModule() {
    // A thread whose module asked to quit has ended but is still joinable, so it is joined here
    // too.
    if (!thread_.joinable())
        return;
    thread_.request_stop();
    wake_.notify_all();
    thread_.join();
    thread_ = {};
    // Cleared only after the join, because RenderLoop reads module_ when it begins.
    module_ = nullptr;
}

void VisPluginHost::CloseFile() {
    StopModule();
    Forget();
}

QString VisPluginHost::Description() const {
    const VelorandVisModule* module = module_ ? module_ : Selected();
    return module && module->description ? QString::fromLocal8Bit(module->description) : QString();
}

std::span<const float> VisPluginHost::Process(std::span<const float> input) noexcept {
    if (!thread_.joinable() || input.empty())
        return input;
    // Never waits for the render thread: if sound_ is being copied just now, this block is skipped
    // and the module sees the previous one.
    std::unique_lock lock(sound_mutex_, std::try_to_lock);
    if (lock.owns_lock()) {
        const size_t wanted = size_t(VELORAND_VIS_POINTS) * kChannels;
        const std::span<const float> last = input.size() > wanted ? input.last(wanted) : input;
        sound_.assign(last.begin(), last.end());
    }
    return input;
}

// The module's thread: its start, a render every delay_ms from the latest sound until
// it is stopped or asks to quit, and its end.
void VisPluginHost::RenderLoop(std::stop_token stop) {
    VelorandVisModule* module = module_;
    // init, render and quit all run on this thread. A failed init ends it without quit.
    if (module->init && module->init(module) != 0) {
        quit_asked_.store(true);
        return;
    }
    RealFft fft(1024);
    std::vector<float> block(1024);
    std::vector<std::complex<float>> bins(fft.Size() / 2 + 1);
    while (!stop.stop_requested()) {
        std::vector<float> sound;
        {
            std::lock_guard lock(sound_mutex_);
            // Copied so that the lock is held briefly and Process seldom finds it taken.
            sound = sound_;
        }
        const size_t frames = sound.size() / kChannels;
        for (int channel = 0; channel < 2; ++channel) {
            for (size_t i = 0; i < VELORAND_VIS_POINTS; ++i) {
                const float x = i < frames ? sound[i * kChannels + size_t(channel)] : 0.0f;
                // Maps -1 to 1, silence to 128 and 1 to 255; 0.5 gives 64 + 128 = 192. Points
                // beyond the sound received count as silence.
                module->waveform[channel][i] = static_cast<unsigned char>(std::lround(std::clamp(x, -1.0f, 1.0f) * 127.0f) + 128);
            }
            std::fill(block.begin(), block.end(), 0.0f);
            for (size_t i = 0; i < frames && i < block.size(); ++i)
                block[i] = sound[i * kChannels + size_t(channel)];
            fft.Forward(block, bins);
            for (size_t i = 0; i < VELORAND_VIS_POINTS; ++i) {
                // Points past the last bin repeat it. A magnitude of 2 becomes 0.5 and is stored
                // as 127; from 4 upwards the value stays at 255.
                const float magnitude = std::abs(bins[std::min(i, bins.size() - 1)]) / 4.0f;
                module->spectrum[channel][i] = static_cast<unsigned char>(std::min(255.0f, magnitude * 255.0f));
            }
        }
        if (module->render && module->render(module) != 0) {
            quit_asked_.store(true);
            break;
        }
        std::unique_lock lock(wait_mutex_);
        // The predicate is always false, so only the timeout or a stop request ends the wait. The
        // limits turn a delay of 0 into 10 ms and keep a huge one to a second.
        wake_.wait_for(lock, stop, std::chrono::milliseconds(std::clamp(module->delay_ms, 10, 1000)),
                       [] { return false; });
    }
    if (module->quit)
        module->quit(module);
}
