/*
 * Writes one verb to two registry keys in turn through a shared helper that turns each failure
 * into a coded log line.
 */
#include "mainwindow/AudioCDAutoRun.h"

#include "library/EventLog.h"
#include "platform/RegistryValues.h"

#include <exception>

namespace {

void WriteVerb(RegistryValues& registry, RegistryRoot root, const QString& key, const QString& verb,
               const char* write_error_code) {
    try {
        // A missing key is skipped without a log line, as it does not count as an error.
        if (!registry.KeyExists(root, key))
            return;
        if (registry.WriteDefault(root, key, verb) != RegistryError::None)
            LogRegistryError(QLatin1String(write_error_code));
    } catch (const std::exception&) {
        // Caught here, per key, so an exception at the first key does not keep the second from
        // being written.
        LogRegistryError(QStringLiteral("3"));
    }
}

}  // namespace

void SetAudioCDAutoRun(RegistryValues& registry, bool on) {
    const QString verb = on ? QStringLiteral("play") : QString();
    WriteVerb(registry, RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Classes\\AudioCD\\Shell"), verb, "1");
    WriteVerb(registry, RegistryRoot::ClassesRoot, QStringLiteral("AudioCD\\Shell"), verb, "2");
}

void LogRegistryError(const QString& code) {
    WriteEventLog(QStringLiteral("Error ") + code + QStringLiteral(" writing to Registry"));
}
