// fuzz-links: velorand_platform
// "Velorand.ini" and the other ini files may hold anything: every read must answer, and
// a write must keep every line it does not change.
#include "platform/FileError.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("Velorand.ini");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    IniFile ini(path);
    const QStringList sections = ini.ReadSections();
    for (const QString& section : sections) {
        for (const QString& key : ini.ReadSection(section)) {
            ini.ReadString(section, key, QString());
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
        }
        ini.ReadSectionValues(section);
    }
    const QString section = sections.isEmpty() ? QStringLiteral("Fuzz") : sections.first();
    const QString key = QStringLiteral("FuzzKey");
    const bool had_key = ini.ValueExists(section, key);
    try {
        const QStringList before = ReadTextLines(path);
        ini.WriteString(section, key, QStringLiteral("value\r\nwith a break"));
        if (ini.ReadString(section, key, QString()) != QStringLiteral("value  with a break"))
            std::abort();
        // A new key changes no line that was there: they are all still there, in order.
        if (!had_key) {
            const QStringList after = ReadTextLines(path);
            qsizetype at = 0;
            for (const QString& line : after) {
                if (at < before.size() && line == before[at])
                    ++at;
            }
            if (at != before.size())
                std::abort();
        }
    } catch (const FileError&) {
        return 0;
    }
    try {
        ini.DeleteKey(section, key);
        ini.EraseSection(section);
    } catch (const FileError&) {
    }
    return 0;
}
