#pragma once
// The picture a visualisation module draws in, shown by the module's window: the render
// thread draws each frame into a buffer of its own and presents it; the user-interface
// thread sets the window's size and reads the last frame presented. Neither waits for
// the other longer than a copy of one frame.
#include "player/PluginInterface.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class VisCanvas {
public:
    // One presented frame: width × height pixels, 0xffRRGGBB, line by line.
    struct Frame {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;
    };

    VisCanvas();
    VisCanvas(const VisCanvas&) = delete;
    VisCanvas& operator=(const VisCanvas&) = delete;

    // What a module is given; its calls come to this canvas.
    VelorandVisCanvas* Interface() { return &interface_; }
    // Any thread: the size of the frames drawn from now on (0 while the window has none).
    void SetSize(int width, int height);
    // Any thread: a copy of the last frame presented; empty before the first.
    Frame LastFrame() const;
    // While no module runs: forgets the frames.
    void Clear();

    // Runs on the render thread after each present; set only while no module runs.
    std::function<void()> Presented;

private:
    static unsigned int* BeginFrameCall(VelorandVisCanvas* canvas, int* width, int* height, int* stride);
    static void PresentCall(VelorandVisCanvas* canvas);

    VelorandVisCanvas interface_;
    mutable std::mutex mutex_;
    int wanted_width_ = 0;  // guarded by mutex_
    int wanted_height_ = 0;
    Frame front_;  // guarded by mutex_
    Frame back_;   // the render thread's
};
