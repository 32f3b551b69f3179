/* An effect plug-in for the tests whose only module refuses to start. */
#include "player/PluginInterface.h"

extern "C" {

static int Init(VelorandDspModule* module) {
    (void)module;
    return 1;
}

static VelorandDspModule refuse = {"Refuses to start", nullptr, nullptr, nullptr, Init, 0, 0, 0};

static VelorandDspModule* GetModule(int index) { return index == 0 ? &refuse : 0; }

static VelorandDspHeader header = {1, "Test refusal", GetModule};

VelorandDspHeader* MMPlugInDSPGetHeader(void) { return &header; }

}  // extern "C"
