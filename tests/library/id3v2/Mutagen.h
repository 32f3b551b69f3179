#pragma once
// An outside ID3v2 reader for the tests (Debian's python3-mutagen): what other
// players see of the tags we write.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace fixtures {

// The python3 that can import mutagen; empty when there is none.
inline QString MutagenPython() {
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(candidate, {"-c", "import mutagen"});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return candidate;
    }
    return {};
}

// The tag as mutagen reads it, frames untranslated: "version" (the minor version),
// "size" (the tag's bytes, header included), the first text of each named frame
// (null when missing) and "COMM", a list of [language, description, text]; the
// ID3v1 block is left out.
inline QJsonObject MutagenDump(const QString& python, const QString& path) {
    static const char* const kDump = R"(
import json, sys
from mutagen.id3 import ID3
tag = ID3(sys.argv[1], translate=False, load_v1=False)
out = {"version": tag.version[1], "size": tag.size}
for key in ("TIT2", "TPE1", "TALB", "TYER", "TDRC", "TRCK", "TCON"):
    out[key] = str(tag[key].text[0]) if key in tag else None
out["COMM"] = [[c.lang, c.desc, str(c.text[0])] for c in tag.getall("COMM")]
print(json.dumps(out))
)";
    QProcess reader;
    reader.start(python, {"-c", kDump, path});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {{"error", QString::fromUtf8(reader.readAllStandardError())}};
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

} // namespace fixtures
