#include "platform/audio/SoundMixer.h"
