#pragma once
// The hosts of the effect (DSP) and visualisation (VIS) plug-ins: each opens one plug-in
// file by its header function, selects a module and starts and stops it. The DSP host is
// a stage of the audio chain that hands the chain's blocks to its running module; the VIS
// host renders its running module on a thread of its own from the sound the chain gives
// it. The user-interface thread opens, starts, stops and closes; the audio thread
// processes. A module is called by one thread at a time.
#include "platform/SharedLibrary.h"
#include "platform/audio/AudioStage.h"
#include "player/PluginInterface.h"
#include "player/VisCanvas.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

// One opened plug-in file and its modules, as a header of type Header lists them, with
// the module chosen to start.
template <typename Header, typename Module>
class PluginFile {
public:
    bool FileOpen() const { return library_.IsOpen(); }
    int ModuleCount() const { return int(modules_.size()); }
    void SetParentWindow(void* window) { parent_ = window; }
    // The module the next StartModule starts.
    void SelectModule(int index) { selected_ = index; }
    // The version the open file's header gives.
    int HeaderVersion() const { return version_; }

protected:
    // Closes any open file, then opens path and asks the first of the header functions it
    // exports (ask(name, symbol) calls it) for its modules. False, with *error, when the
    // file cannot be opened or exports none of them.
    template <typename Ask>
    bool Open(const QString& path, std::initializer_list<const char*> names, const Ask& ask, QString* error);
    // The modules forgotten and the file closed.
    void Forget() {
        modules_.clear();
        version_ = 0;
        library_.Close();
    }
    // The selected module; null when there is none.
    Module* Selected() const;
    // The selected module told its parent and library, ready to start; null when none.
    Module* Prepared();

    void* parent_ = nullptr;

private:
    SharedLibrary library_;
    std::vector<Module*> modules_;
    int selected_ = 0;
    int version_ = 0;
};

class DspPluginHost : public AudioStage, public PluginFile<VelorandDspHeader, VelorandDspModule> {
public:
    DspPluginHost() = default;
    ~DspPluginHost() override;
    DspPluginHost(const DspPluginHost&) = delete;
    DspPluginHost& operator=(const DspPluginHost&) = delete;

    // Closes any open file, then opens path. False, with *error, when the file cannot be
    // opened or exports none of the DSP header functions.
    bool OpenFile(const QString& path, QString* error = nullptr);
    // Starts the selected module; false when there is none or its start failed.
    bool StartModule();
    // Stops the running module (nothing when none runs).
    void StopModule();
    // Stops the module and closes the file.
    void CloseFile();
    bool Running() const { return running_.load() != nullptr; }
    bool Enabled() const { return enabled_.load(); }
    void SetEnabled(bool on) { enabled_.store(on); }
    // The running or selected module's description; empty without one.
    QString Description() const;

    // AudioStage overrides: the running, enabled module changes the block.
    std::span<const float> Process(std::span<const float> input) noexcept override;

private:
    std::atomic<bool> enabled_{true};
    std::atomic<VelorandDspModule*> running_{nullptr};
    // Held by Process while it calls the module, so a stop waits for the block.
    std::mutex process_mutex_;
    std::vector<short> pcm_;
    std::vector<float> out_;
};

class VisPluginHost : public AudioStage, public PluginFile<VelorandVisHeader, VelorandVisModule> {
public:
    VisPluginHost() = default;
    ~VisPluginHost() override;
    VisPluginHost(const VisPluginHost&) = delete;
    VisPluginHost& operator=(const VisPluginHost&) = delete;

    bool OpenFile(const QString& path, QString* error = nullptr);
    // Starts the selected module and its render thread; false when none or its start failed.
    bool StartModule();
    void StopModule();
    void CloseFile();
    bool Running() const { return thread_.joinable(); }
    // The module asked to quit from its render call (the host then stops it).
    bool QuitAsked() const { return quit_asked_.load(); }
    QString Description() const;
    // What the running module draws in, when its header knows the canvas.
    VisCanvas& Canvas() { return canvas_; }

    // AudioStage overrides: keeps the latest sound for the renders, passes it on unchanged.
    std::span<const float> Process(std::span<const float> input) noexcept override;

private:
    void RenderLoop(std::stop_token stop);

    VisCanvas canvas_;
    VelorandVisModule* module_ = nullptr;
    std::atomic<bool> quit_asked_{false};
    std::mutex sound_mutex_;
    std::vector<float> sound_;  // the latest VELORAND_VIS_POINTS frames
    std::mutex wait_mutex_;
    std::condition_variable_any wake_;
    std::jthread thread_;
};
