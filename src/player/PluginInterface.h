/* The C interface between the player and its effect (DSP) and visualisation (VIS)
 * plug-ins. A plug-in file is a shared object that exports one header function; the
 * header lists up to VELORAND_PLUGIN_MAX_MODULES modules, the player uses module 0.
 * Every call comes from one thread at a time; C calling convention throughout. */
#ifndef VELORAND_PLUGIN_INTERFACE_H
#define VELORAND_PLUGIN_INTERFACE_H

#ifdef __cplusplus
extern "C" {
#endif

#define VELORAND_PLUGIN_MAX_MODULES 100

/* An effect module: the player hands it blocks of interleaved 16-bit samples. */
typedef struct VelorandDspModule {
    const char* description;
    void* parent_window; /* set by the player before init: the main window, or null */
    void* library;       /* set by the player: the plug-in file's handle */
    void (*config)(struct VelorandDspModule* module);
    /* 0 when the module started */
    int (*init)(struct VelorandDspModule* module);
    /* Changes frames frames of channels interleaved samples of bits bits at rate Hz in
     * place; the buffer holds twice as many frames. Returns the frames it gives back. */
    int (*modify_samples)(struct VelorandDspModule* module, short* samples, int frames, int bits, int channels,
                          int rate);
    void (*quit)(struct VelorandDspModule* module);
    void* user_data;
} VelorandDspModule;

typedef struct VelorandDspHeader {
    int version;
    const char* description;
    /* module index, or null past the last one */
    VelorandDspModule* (*get_module)(int index);
} VelorandDspHeader;

/* "winampDSPGetHeader" and "MMPlugInDSPGetHeader" */
typedef VelorandDspHeader* (*VelorandDspHeaderFunction)(void);
/* "winampDSPGetHeader2": the same, told the player's window first */
typedef VelorandDspHeader* (*VelorandDspHeaderFunction2)(void* parent_window);

#define VELORAND_VIS_POINTS 576

/* A header of exactly this version has modules with the canvas field. */
#define VELORAND_VIS_CANVAS_VERSION 2

/* The picture the player shows in a visualisation module's window, for a module that
 * draws without a window system of its own (the player may run without a display).
 * Called from the render thread only, within render. */
typedef struct VelorandVisCanvas {
    /* The pixels of the next frame, *height lines of *stride pixels, each 0xffRRGGBB;
     * *width and *height are the window's. They hold an older frame, so a module draws
     * every pixel, and stay valid until present. Null while the window has no size. */
    unsigned int* (*begin_frame)(struct VelorandVisCanvas* canvas, int* width, int* height, int* stride);
    /* Shows the frame drawn since begin_frame. */
    void (*present)(struct VelorandVisCanvas* canvas);
    void* host;
} VelorandVisCanvas;

/* A visualisation module: the player fills the sound data before each render call. */
typedef struct VelorandVisModule {
    const char* description;
    /* set by the player before init: the platform id of the window made for the module */
    void* parent_window;
    void* library;
    int sample_rate;
    int channels;
    int latency_ms;        /* how far behind the output the data may be */
    int delay_ms;          /* pause between two render calls */
    int spectrum_channels; /* 0 to 2: spectrum data wanted */
    int waveform_channels; /* 0 to 2: waveform data wanted */
    unsigned char spectrum[2][VELORAND_VIS_POINTS];
    unsigned char waveform[2][VELORAND_VIS_POINTS];
    void (*config)(struct VelorandVisModule* module);
    int (*init)(struct VelorandVisModule* module);   /* 0 when started */
    int (*render)(struct VelorandVisModule* module); /* 0 to go on, else it quits */
    void (*quit)(struct VelorandVisModule* module);
    void* user_data;
    /* Only in modules of a header of version VELORAND_VIS_CANVAS_VERSION: set by the
     * player before init. */
    VelorandVisCanvas* canvas;
} VelorandVisModule;

typedef struct VelorandVisHeader {
    int version;
    const char* description;
    VelorandVisModule* (*get_module)(int index);
} VelorandVisHeader;

/* "winampVisGetHeader" and "MMPlugInVisGetHeader" */
typedef VelorandVisHeader* (*VelorandVisHeaderFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
