/* An effect plug-in for the tests: one module that halves every sample. It counts its
 * starts and stops in exported variables the tests read. */
#include "player/PluginInterface.h"

extern "C" {

int halve_inits = 0;
int halve_quits = 0;

static int Init(VelorandDspModule* module) {
    (void)module;
    ++halve_inits;
    return 0;
}

static int ModifySamples(VelorandDspModule* module, short* samples, int frames, int bits, int channels, int rate) {
    (void)module;
    (void)bits;
    (void)rate;
    for (int i = 0; i < frames * channels; ++i)
        samples[i] = static_cast<short>(samples[i] / 2);
    return frames;
}

static void Quit(VelorandDspModule* module) {
    (void)module;
    ++halve_quits;
}

static VelorandDspModule halve = {"Halve the level", nullptr, nullptr, nullptr, Init, ModifySamples, Quit, 0};

static VelorandDspModule* GetModule(int index) { return index == 0 ? &halve : 0; }

static VelorandDspHeader header = {1, "Test effects", GetModule};

VelorandDspHeader* winampDSPGetHeader2(void* parent_window) {
    (void)parent_window;
    return &header;
}

}  // extern "C"
