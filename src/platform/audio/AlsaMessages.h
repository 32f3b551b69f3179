#pragma once
// Where the sound library's own error reports go. Left alone it prints them on the standard
// error, several lines at every start on a machine without a sound card; with a sink set,
// each report is handed to the sink as one line of text instead.
#include <QString>

#include <functional>

// sink gets each report ("ALSA lib <file>:<line>:(<function>) <message>"), on the thread of
// the application object: reports made on other threads are queued to it. An empty sink
// gives the library its own printing back. Any thread.
void SetAlsaMessageSink(std::function<void(const QString&)> sink);
