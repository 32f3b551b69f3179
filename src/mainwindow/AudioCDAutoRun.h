#pragma once
// The default verb of Audio CDs in the registry stand-in: cleared while the player runs, so
// inserting a disc does not start another player, and set back to "play" at the end.
// User-interface thread.
#include <QString>

class RegistryValues;

// Writes the default value of HKEY_LOCAL_MACHINE "SOFTWARE\Classes\AudioCD\Shell", then of
// HKEY_CLASSES_ROOT "AudioCD\Shell": "play" when on, empty when off. A key that does not
// exist is not created and not written. A failed write logs LogRegistryError with "1"
// (first key) or "2" (second), any other failure "3". Never throws.
void SetAudioCDAutoRun(RegistryValues& registry, bool on);

// The header log line "Error " + code + " writing to Registry".
void LogRegistryError(const QString& code);
