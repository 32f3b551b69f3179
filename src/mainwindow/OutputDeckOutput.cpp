#include "mainwindow/OutputDeckOutput.h"

#include "library/ui/WidgetHelpers.h"
#include "platform/audio/WaveOutDevice.h"

qint64 OutputDeckOutput::PositionMs() const { return control_ ? qint64(control_->WaveOut().PositionMs()) : 0; }

// The waits for a deck to start and for the WAV trigger to end keep the window live.
void OutputDeckOutput::WaitWithMessages(int ms) { ::WaitWithMessages(ms); }
