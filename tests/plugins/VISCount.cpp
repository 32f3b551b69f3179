/* A visualisation plug-in for the tests: two modules; each render counts and keeps the
 * peak of the waveform it was given, in exported variables the tests read (atomically,
 * as the render thread writes them). */
#include "player/PluginInterface.h"

extern "C" {

int vis_renders = 0;
int vis_peak = 0;
int vis_quits = 0;

static int Init(VelorandVisModule* module) {
    (void)module;
    vis_renders = 0;
    vis_peak = 0;
    return 0;
}

static int Render(VelorandVisModule* module) {
    for (int i = 0; i < VELORAND_VIS_POINTS; ++i) {
        const int level = module->waveform[0][i] > 128 ? module->waveform[0][i] - 128 : 128 - module->waveform[0][i];
        if (level > __atomic_load_n(&vis_peak, __ATOMIC_RELAXED))
            __atomic_store_n(&vis_peak, level, __ATOMIC_RELEASE);
    }
    __atomic_fetch_add(&vis_renders, 1, __ATOMIC_RELEASE);
    return 0;
}

static void Quit(VelorandVisModule* module) {
    (void)module;
    ++vis_quits;
}

static VelorandVisModule first = {"Counter", 0, 0, 0, 0, 0, 10, 0, 1, {{0}}, {{0}}, 0, Init, Render, Quit, 0};
static VelorandVisModule second = {"Second counter", 0, 0, 0, 0, 0, 10, 0, 1, {{0}}, {{0}}, 0, Init, Render, Quit, 0};

static VelorandVisModule* GetModule(int index) { return index == 0 ? &first : index == 1 ? &second : 0; }

static VelorandVisHeader header = {1, "Test visualisations", GetModule};

VelorandVisHeader* winampVisGetHeader(void) { return &header; }

}  // extern "C"
