#pragma once
// The CD copy window in the running program: the maker the run's owner calls when
// AudioCapBtn opens the window, on the run's settings file, folders, genres and views.
#include "mainwindow/ProgramRun.h"
#include "platform/CdReader.h"

#include <QStringList>

#include <functional>

// drives lists the CD drives each time a window is made (default: the system's drives);
// encoder_program is the MP3 encoder (empty: the system's "lame"); music_folder gives the
// target folder while none is stored (default: the user's music folder).
ProgramRun::CDCopyMaker CDCopyWindowMaker(std::function<QStringList()> drives = SystemCdDrives,
                                          QString encoder_program = QString(),
                                          std::function<QString()> music_folder = nullptr);
