#include "platform/audio/WaveOutDevice.h"
