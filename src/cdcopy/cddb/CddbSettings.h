#pragma once
// Where the disc titles are looked up: the CDDB server, its port and the e-mail address the
// client gives in its greeting. Kept in the CD copy section of the main ini.
#include <QString>

class IniFile;

inline constexpr char kCddbDefaultServer[] = "gnudb.gnudb.org";
inline constexpr int kCddbDefaultPort = 8880;
inline constexpr char kCddbDefaultEmail[] = "velorand@localhost";

struct CddbSettings {
    QString server = QString::fromLatin1(kCddbDefaultServer);
    int port = kCddbDefaultPort;
    QString email = QString::fromLatin1(kCddbDefaultEmail);
};

// [DAE_CDReader] "FreeDBServer", "FreeDBPort" and "FreeDBEmail"; a missing or empty key, a
// port outside 1 ... 65535, or an address with a blank or without "@", gives the default.
CddbSettings ReadCddbSettings(const IniFile& ini);
