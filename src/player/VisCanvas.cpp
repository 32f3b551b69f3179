/*
 * Passes pictures from a render thread to the window through two buffers. BeginFrameCall hands out
 * the back buffer, PresentCall swaps it to the front, and LastFrame copies the front; the mutex
 * guards the front buffer and the wanted size.
 */
#include "player/VisCanvas.h"

#include <algorithm>
#include <utility>

namespace {

// Large enough for any screen; a size beyond it is taken as a fault and gives no frame.
constexpr int kMaxSide = 16384;

}  // namespace

// The interface carries this object's address as its host, by which the static calls find their
// canvas.
VisCanvas::VisCanvas() : interface_{BeginFrameCall, PresentCall, this} {}

void VisCanvas::SetSize(int width, int height) {
    const bool usable = width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
    std::lock_guard lock(mutex_);
    wanted_width_ = usable ? width : 0;
    wanted_height_ = usable ? height : 0;
}

VisCanvas::Frame VisCanvas::LastFrame() const {
    std::lock_guard lock(mutex_);
    return front_;
}

void VisCanvas::Clear() {
    std::lock_guard lock(mutex_);
    front_ = {};
    back_ = {};
}

unsigned int* VisCanvas::BeginFrameCall(VelorandVisCanvas* canvas, int* width, int* height, int* stride) {
    auto& self = *static_cast<VisCanvas*>(canvas->host);
    int w = 0;
    int h = 0;
    {
        std::lock_guard lock(self.mutex_);
        w = self.wanted_width_;
        h = self.wanted_height_;
    }
    Frame& back = self.back_;
    // Checked for each frame, because the buffer swapped in by the last present may still have an
    // older size.
    if (back.width != w || back.height != h) {
        back.width = w;
        back.height = h;
        back.pixels.assign(size_t(w) * size_t(h), 0xff000000u);
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    // The stride counts pixels, not bytes.
    if (stride)
        *stride = w;
    static_assert(sizeof(unsigned int) == sizeof(uint32_t));
    return back.pixels.empty() ? nullptr : reinterpret_cast<unsigned int*>(back.pixels.data());
}

void VisCanvas::PresentCall(VelorandVisCanvas* canvas) {
    auto& self = *static_cast<VisCanvas*>(canvas->host);
    if (self.back_.pixels.empty())
        return;
    {
        std::lock_guard lock(self.mutex_);
        std::swap(self.front_, self.back_);
    }
    // Called after the lock is released, so the handler may call LastFrame without a deadlock.
    if (self.Presented)
        self.Presented();
}
