/*
 * Turns a drive's label, serial or mount point into the text that stands for its volume.
 * GetVolumeName looks the mount point up in the current drive table and passes the entry to
 * VolumeNameOf, which tests for not ready, no identity and blank label in that order before it
 * uses the label. Nothing is kept between calls.
 */
#include "platform/VolumeName.h"

namespace {

enum class LetterCase { Upper, Lower, Mixed };

// Mount points have no case of their own as drive letters do: take it from their letters.
LetterCase CaseOf(const QString& text) {
    bool upper = false, lower = false;
    for (QChar c : text) {
        upper = upper || c.isUpper();
        lower = lower || c.isLower();
    }
    // Equal flags mean both cases or no letters at all: "/mnt/USB" sets both, "/" sets neither.
    if (upper == lower)
        return LetterCase::Mixed;
    return upper ? LetterCase::Upper : LetterCase::Lower;
}

} // namespace

QString VolumeSerialText(quint32 serial) {
    // Padding to eight digits keeps the split at four and four: 0x2B3C4D gives "002B-3C4D".
    const QString digits = QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
    return digits.left(4) + '-' + digits.mid(4);
}

bool HasNoVolumeId(const DriveInfo& drive) {
    return drive.ready && drive.serial == 0 && drive.label.trimmed().isEmpty();
}

QString VolumeNameOf(const DriveInfo& drive, const QString& mount_point) {
    if (!drive.ready)
        return QString::fromLatin1(NotReadyVolume);
    // Must come before the blank-label case, which would name every such drive "0000-0000".
    if (HasNoVolumeId(drive)) {
        // Mount points are case-sensitive paths: no case rule applies to this name.
        QString name = drive.fs_type.isEmpty() ? drive.mount_point : drive.fs_type + u':' + drive.mount_point;
        for (QChar& c : name)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                c = u' ';
        return name;
    }
    const QString label = drive.label.trimmed();
    if (label.isEmpty())
        return VolumeSerialText(drive.serial);
    switch (CaseOf(mount_point)) {
    case LetterCase::Upper:
        return label.toUpper();
    case LetterCase::Lower:
        return label.toLower();
    case LetterCase::Mixed:
        break;
    }
    return label;
}

QString GetVolumeName(const QString& mount_point) {
    if (mount_point.isEmpty())
        return QString::fromLatin1(NotReadyVolume);
    const std::optional<DriveInfo> drive = CurrentDriveTable().Drive(mount_point);
    return drive ? VolumeNameOf(*drive, mount_point) : QString::fromLatin1(NotReadyVolume);
}
