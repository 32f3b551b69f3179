#include "mainwindow/OutputDeckOutput.h"

#include "platform/audio/WaveOutDevice.h"

qint64 OutputDeckOutput::PositionMs() const { return control_ ? qint64(control_->WaveOut().PositionMs()) : 0; }
