/*
 * Passes the deck's state queries and actions straight on to one wave-out device.
 */
#include "player/WaveOutDeckOutput.h"

bool WaveOutDeckOutput::IsInWaveDev(int state) const {
    switch (state) {
    case Started:
        return device_.IsStarted();
    case Paused:
        // Both must hold: a pause on a device that is not started does not count.
        return device_.IsStarted() && device_.IsPaused();
    default:
        return false;
    }
}

bool WaveOutDeckOutput::WaveDevDo(int action) {
    switch (action) {
    case Stop:
        device_.Stop();
        break;
    case Start:
        device_.Start();
        break;
    case Pause:
        device_.Pause();
        break;
    case Resume:
        device_.Resume();
        break;
    case Close:
        device_.Close();
        break;
    case Flush:
        device_.Flush();
        break;
    default:
        break;
    }
    // True even for an action not listed above.
    return true;
}
