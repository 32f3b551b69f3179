/*
 * Reads the CDDB server, port and e-mail address from the ini, starting from a CddbSettings that
 * holds the defaults and replacing the port or address only when the stored value passes its
 * check.
 */
#include "cdcopy/cddb/CddbSettings.h"

#include "platform/IniFile.h"

namespace {

const QString kSection = QStringLiteral("DAE_CDReader");

QString ReadOrDefault(const IniFile& ini, const QString& key, const QString& default_value) {
    const QString value = ini.ReadString(kSection, key, default_value).trimmed();
    return value.isEmpty() ? default_value : value;
}

} // namespace

CddbSettings ReadCddbSettings(const IniFile& ini) {
    CddbSettings settings;
    settings.server = ReadOrDefault(ini, QStringLiteral("FreeDBServer"), settings.server);
    const int port = ini.ReadInteger(kSection, QStringLiteral("FreeDBPort"), settings.port);
    // A stored 70000 fails this test, so settings.port keeps 8880.
    if (port >= 1 && port <= 65535)
        settings.port = port;
    // The client refuses an address with a blank or without "@"; the default then stands.
    const QString email = ReadOrDefault(ini, QStringLiteral("FreeDBEmail"), settings.email);
    if (!email.contains(QLatin1Char(' ')) && email.contains(QLatin1Char('@')))
        settings.email = email;
    return settings;
}
