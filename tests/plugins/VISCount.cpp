/* A visualisation plug-in for the tests: two modules; each render counts, keeps the
 * peak of the waveform it was given and draws that waveform as a green trace on black
 * in the player's canvas (a level of +1 at the top line, -1 at the bottom). Exported
 * variables tell the tests what it saw (read atomically, as the render thread writes). */
#include "player/PluginInterface.h"

extern "C" {

int vis_renders = 0;
int vis_peak = 0;
int vis_quits = 0;
void* vis_parent = 0;

static int Init(VelorandVisModule* module) {
    vis_renders = 0;
    vis_peak = 0;
    __atomic_store_n(&vis_parent, module->parent_window, __ATOMIC_RELEASE);
    return 0;
}

static void Draw(VelorandVisModule* module) {
    if (!module->canvas)
        return;
    int width = 0;
    int height = 0;
    int stride = 0;
    unsigned int* pixels = module->canvas->begin_frame(module->canvas, &width, &height, &stride);
    if (!pixels)
        return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * stride + x] = 0xff000000u;
    for (int x = 0; x < width; ++x) {
        const int point = x * VELORAND_VIS_POINTS / width;
        const int y = (255 - module->waveform[0][point]) * (height - 1) / 255;
        pixels[y * stride + x] = 0xff00ff00u;
    }
    module->canvas->present(module->canvas);
}

static int Render(VelorandVisModule* module) {
    for (int i = 0; i < VELORAND_VIS_POINTS; ++i) {
        const int level = module->waveform[0][i] > 128 ? module->waveform[0][i] - 128 : 128 - module->waveform[0][i];
        if (level > __atomic_load_n(&vis_peak, __ATOMIC_RELAXED))
            __atomic_store_n(&vis_peak, level, __ATOMIC_RELEASE);
    }
    Draw(module);
    __atomic_fetch_add(&vis_renders, 1, __ATOMIC_RELEASE);
    return 0;
}

static void Quit(VelorandVisModule* module) {
    (void)module;
    ++vis_quits;
}

static VelorandVisModule first = {"Counter", 0, 0, 0, 0, 0, 10, 0, 1, {{0}}, {{0}}, 0, Init, Render, Quit, 0, 0};
static VelorandVisModule second = {"Second counter", 0, 0, 0, 0, 0, 10, 0, 1, {{0}}, {{0}}, 0, Init, Render, Quit, 0, 0};

static VelorandVisModule* GetModule(int index) { return index == 0 ? &first : index == 1 ? &second : 0; }

static VelorandVisHeader header = {VELORAND_VIS_CANVAS_VERSION, "Test visualisations", GetModule};

VelorandVisHeader* winampVisGetHeader(void) { return &header; }

}  // extern "C"
