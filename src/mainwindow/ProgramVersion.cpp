/*
 * Keeps one optional table of version strings for the whole process. LoadVersionBlock fills it and
 * GetVersionValue reads it, both building keys through StringPath, so the two must agree on
 * translation and exact letter case. VersionLabelText only reshapes its argument.
 */
#include "mainwindow/ProgramVersion.h"

#include <QHash>

#include <optional>
#include <utility>

namespace {

struct VersionBlock {
    // The translation list: language and code page (US English, Unicode).
    std::pair<quint16, quint16> translation{0x0409, 0x04b0};
    QHash<QString, QString> strings;  // by full path
};

// Built on first call, so it does not depend on static initialisation order.
std::optional<VersionBlock>& Block() {
    static std::optional<VersionBlock> block;
    return block;
}

// Each number becomes four zero-padded lower-case hex digits: 0x0409, 0x04b0 and "FileVersion"
// give "\StringFileInfo\040904b0\FileVersion".
QString StringPath(const std::pair<quint16, quint16>& translation, const QString& name) {
    return QStringLiteral("\\StringFileInfo\\%1%2\\")
               .arg(translation.first, 4, 16, QLatin1Char('0'))
               .arg(translation.second, 4, 16, QLatin1Char('0')) +
           name;
}

}  // namespace

void LoadVersionBlock(const QString& file_version) {
    // Dropped before the check, so an empty file_version also clears an earlier load.
    Block().reset();
    if (file_version.isEmpty())
        return;
    VersionBlock block;
    const auto add = [&block](const char* name, const QString& value) {
        block.strings.insert(StringPath(block.translation, QString::fromLatin1(name)), value);
    };
    add("FileVersion", file_version);
    add("ProductVersion", file_version);
    add("ProductName", QStringLiteral("Velorand"));
    add("InternalName", QStringLiteral("Velorand"));
    Block() = std::move(block);
}

void FreeVersionBlock() { Block().reset(); }

QString GetVersionValue(const QString& name) {
    const std::optional<VersionBlock>& block = Block();
    if (!block)
        return {};
    return block->strings.value(StringPath(block->translation, name));
}

QString VersionLabelText(const QString& version_text) {
    const qsizetype blank = version_text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return version_text;
    // For "4.1 313" blank is 3: left(4) keeps "4.1 " with its blank, mid(4) gives "313".
    return version_text.left(blank + 1) + QStringLiteral("Build ") + version_text.mid(blank + 1);
}
