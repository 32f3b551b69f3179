#include "library/LibraryVolumes.h"

#include "library/RecordFields.h"
#include "platform/DriveTable.h"
#include "platform/ParallelParts.h"
#include "platform/TextCompare.h"
#include "platform/VolumeName.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A mount point a record may lie on, as the table is built.
struct Candidate {
    QString mount_point;
    // The volume of a ready fixed drive mounted there now; only such a drive
    // can prove that a record does not lie on it.
    std::optional<QString> fixed_volume;
    // The name of a drive mounted there now that has neither label nor serial.
    std::optional<QString> unidentified_volume;
};

QList<Candidate> Candidates(const QStringList& polled) {
    QList<Candidate> candidates;
    const auto add = [&](const QString& mount_point, const std::optional<QString>& fixed_volume,
                         const std::optional<QString>& unidentified_volume) {
        const QString clean = NormalMountPoint(mount_point);
        if (!clean.startsWith('/'))
            return;
        for (Candidate& c : candidates)
            if (c.mount_point == clean) {
                if (fixed_volume)
                    c.fixed_volume = fixed_volume;
                if (unidentified_volume)
                    c.unidentified_volume = unidentified_volume;
                return;
            }
        candidates.append({clean, fixed_volume, unidentified_volume});
    };
    for (const QString& mount_point : polled)
        add(mount_point, std::nullopt, std::nullopt);
    for (const DriveInfo& drive : CurrentDriveTable().Drives()) {
        std::optional<QString> fixed_volume, unidentified_volume;
        if (drive.ready && drive.type == DriveType::Fixed)
            fixed_volume = VolumeNameOf(drive, drive.mount_point);
        if (HasNoVolumeId(drive))
            unidentified_volume = VolumeNameOf(drive, drive.mount_point);
        add(drive.mount_point, fixed_volume, unidentified_volume);
    }
    return candidates;
}

// The mount points longest first, so that the first one a path lies on is the
// longest.
void LongestFirst(QList<Candidate>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.mount_point.size() > b.mount_point.size();
    });
}

// Whether path is mount_point itself or lies under it, whole components only.
bool UnderMountPoint(QStringView path, const QString& mount_point) {
    const qsizetype size = mount_point.size();
    if (size == 1)
        return path.startsWith(QLatin1Char('/'));
    // Compared as plain characters: this runs for every record with every mount point.
    return path.size() >= size && (path.size() == size || path[size] == QLatin1Char('/'))
           && std::memcmp(path.utf16(), mount_point.utf16(), size_t(size) * sizeof(char16_t)) == 0;
}

// The name a record stored as UnidentifiedVolume takes: that of the drive without
// label or serial its path lies on now. Nullptr when its drive is not mounted now,
// or holds a volume of its own (the record's file system lay beneath it); then the
// record keeps the old name until its drive is back. Candidates longest first.
const QString* UnidentifiedVolumeNow(QStringView path, const QList<Candidate>& candidates) {
    for (const Candidate& c : candidates)
        if (UnderMountPoint(path, c.mount_point))
            return c.unidentified_volume ? &*c.unidentified_volume : nullptr;
    return nullptr;
}

// The candidate a record's path lies on, or nullptr; candidates longest first.
const QString* RecordDrive(QStringView path, QStringView volume, const QList<Candidate>& candidates) {
    for (const Candidate& c : candidates) {
        if (UnderMountPoint(path, c.mount_point) && !(c.fixed_volume && *c.fixed_volume != volume))
            return &c.mount_point;
    }
    return nullptr;
}

QString HexEscape(QChar c) {
    return QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
}

int HexValue(QChar c) {
    if (c >= '0' && c <= '9')
        return c.unicode() - '0';
    const QChar lower = c.toLower();
    if (lower >= 'a' && lower <= 'f')
        return lower.unicode() - 'a' + 10;
    return -1;
}

// Records per part when the volume lines are found on several cores.
constexpr qsizetype kVolumePart = 4096;

// What a changed volume does to its records.
struct VolumeChange {
    QString online;
    QString new_drive;
    QStringList old_drives; // every mount point the volume was known on
};


} // namespace

QString MyGetDriveType(const QString& mount_point) {
    const std::optional<DriveInfo> drive = CurrentDriveTable().Drive(mount_point);
    return QString::number(drive ? int(drive->type) : int(DriveType::NoRoot));
}

QString VolumeLine(const QString& name, const QString& online, const QString& type,
                   const QString& drive) {
    return name + '\t' + online + '\t' + type + '\t' + drive + '\t';
}

QString DriveListText(const QStringList& mount_points) {
    QStringList escaped;
    for (const QString& mount_point : mount_points) {
        QString text;
        for (qsizetype i = 0; i < mount_point.size(); ++i) {
            const QChar c = mount_point[i];
            const bool control = c.unicode() < 0x20 || c.unicode() == 0x7f;
            const bool trailing_blank = c == ' ' && i == mount_point.size() - 1;
            if (c == '%' || c == ';' || control || trailing_blank)
                text += HexEscape(c);
            else
                text += c;
        }
        escaped.append(text);
    }
    return escaped.join(';');
}

QStringList ParseDriveList(const QString& text) {
    QStringList mount_points;
    for (const QString& entry : text.split(';')) {
        QString mount_point;
        for (qsizetype i = 0; i < entry.size(); ++i) {
            if (entry[i] == '%' && i + 2 < entry.size() && HexValue(entry[i + 1]) >= 0
                && HexValue(entry[i + 2]) >= 0) {
                mount_point += QChar(HexValue(entry[i + 1]) * 16 + HexValue(entry[i + 2]));
                i += 2;
            } else {
                mount_point += entry[i];
            }
        }
        if (mount_point.startsWith('/') && !mount_points.contains(mount_point))
            mount_points.append(mount_point);
    }
    return mount_points;
}

namespace {

QStringList MountedDrives() {
    QStringList drives;
    for (const DriveInfo& drive : CurrentDriveTable().Drives())
        drives.append(drive.mount_point);
    drives.sort();
    return drives;
}

}  // namespace

void LibraryVolumes::MakeVolumeList() {
    built_drives_ = MountedDrives();
    QList<Candidate> candidates = Candidates(PolledDrives);
    LongestFirst(candidates);
    const LibraryRecords& records = db_.Records();
    // Each part of the records gives its volume lines, a line the row before
    // gave left out (records of one album make the same line); then the
    // distinct lines in the order first met, found by the hash of their
    // folded text: one pass over the records however many there are.
    const int count = records.Count();
    std::vector<QStringList> part_lines(static_cast<size_t>(PartCount(count, kVolumePart)));
    // Records of the one name every unidentified volume had, renamed after the pass.
    std::vector<std::vector<std::pair<int, QString>>> part_renames(part_lines.size());
    RunInParts(count, kVolumePart, [&](int part, qsizetype begin, qsizetype end) {
        QString line, previous_line;
        for (qsizetype row = begin; row < end; ++row) {
            FetchLineAhead(records.Lines(), row, end);
            const QString& record = records.At(int(row));
            const RecordFieldScan fields(record, 36);
            QStringView volume = fields.Field(Field::VolLabel);
            QStringView path = fields.Field(Field::FileName);
            // Paths are stored clean; one that is not is cleaned for the match.
            QString cleaned;
            if (!path.isEmpty() && !IsCleanAbsolutePath(path)) {
                cleaned = CleanPath(path.toString());
                path = cleaned;
            }
            if (volume == QLatin1String(UnidentifiedVolume))
                if (const QString* now = UnidentifiedVolumeNow(path, candidates)) {
                    part_renames[size_t(part)].emplace_back(int(row), *now);
                    volume = *now;
                }
            const QString* drive = RecordDrive(path, volume, candidates);
            line.truncate(0); // keeps its room
            line.append(volume)
                .append(QLatin1Char('\t'))
                .append(fields.Field(Field::Online))
                .append(QLatin1Char('\t'))
                .append(fields.Field(Field::DrvType))
                .append(QLatin1Char('\t'));
            if (drive)
                line.append(*drive);
            line.append(QLatin1Char('\t'));
            if (line == previous_line)
                continue;
            previous_line = line;
            part_lines[size_t(part)].append(QString(line));
        }
    });
    for (const auto& renames : part_renames)
        for (const auto& [row, name] : renames)
            db_.SetRecordField(row, name, Field::VolLabel);
    QStringList lines;
    std::unordered_multimap<quint64, qsizetype> seen;
    for (const QStringList& part : part_lines) {
        for (const QString& line : part) {
            const quint64 hash = FoldedTextHash(line);
            const auto [first, last] = seen.equal_range(hash);
            const bool known = std::any_of(first, last, [&](const auto& entry) {
                return CompareText(lines[entry.second], line) == 0;
            });
            if (!known) {
                seen.emplace(hash, lines.size());
                lines.append(line);
            }
        }
    }
    // A stable sort keeps the lines that differ in case only in record order,
    // so the first met stays (the pass above kept only it).
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
    VolumeList = lines;

    for (const QString& entry : VolumeList) {
        const QString drive = GetField(entry, 4);
        if (drive.isEmpty())
            continue;
        const bool polled = std::any_of(PolledDrives.begin(), PolledDrives.end(), [&](const QString& p) {
            return NormalMountPoint(p) == drive;
        });
        if (!polled)
            PolledDrives.append(drive);
    }
}

bool LibraryVolumes::GetVolumeOnlineStatus(const QString& name) const {
    if (!db_.State().DatabaseOpen)
        return false;
    for (const QString& line : VolumeList)
        if (GetField(line, 1) == name)
            return GetField(line, 2) == QLatin1String("1");
    return false;
}


bool LibraryVolumes::RebuildIfDrivesChanged() {
    if (!db_.State().DatabaseOpen || MountedDrives() == built_drives_)
        return false;
    MakeVolumeList();
    return true;
}

bool LibraryVolumes::UpdateDBVolumeStatus() {
    if (updating_ || !db_.State().DatabaseOpen)
        return false;
    const QScopedValueRollback<bool> guard(updating_, true);
    bool installed = false;
    try {
        QStringList updated = VolumeList;
        for (QString& line : updated)
            line = ReplaceField(line, QString(), 2);
        QList<bool> found(updated.size(), false);
        for (const QString& drive : PolledDrives) {
            const QString name = GetVolumeName(drive);
            // A drive that is not ready holds no volume, whatever a record may call one.
            if (name == QLatin1String(NotReadyVolume))
                continue;
            for (qsizetype i = 0; i < updated.size(); ++i)
                if (!found[i] && GetField(updated[i], 1) == name) {
                    updated[i] = ReplaceField(ReplaceField(updated[i], "1", 2), NormalMountPoint(drive), 4);
                    found[i] = true;
                    break;
                }
        }
        if (updated == VolumeList)
            return false;

        // The changed volumes by name, for a search without a copy per record.
        std::vector<std::pair<QString, VolumeChange>> changes;
        const auto by_name = [](const std::pair<QString, VolumeChange>& entry, QStringView name) {
            return QStringView(entry.first) < name;
        };
        const auto find_change = [&](QStringView name) {
            const auto it = std::lower_bound(changes.begin(), changes.end(), name, by_name);
            return it != changes.end() && it->first == name ? it : changes.end();
        };
        for (qsizetype i = 0; i < updated.size(); ++i) {
            const QString name = GetField(updated[i], 1);
            if (updated[i] == VolumeList[i] || find_change(name) != changes.end())
                continue;
            // A volume found nowhere keeps its paths: the drive its line still names
            // may be that of another line of the same name.
            const bool found_now = GetField(updated[i], 2) == QLatin1String("1");
            VolumeChange change{GetField(updated[i], 2), found_now ? GetField(updated[i], 4) : QString(), {}};
            for (const QString& old_line : VolumeList)
                if (GetField(old_line, 1) == name && !GetField(old_line, 4).isEmpty())
                    change.old_drives.append(GetField(old_line, 4));
            changes.insert(std::lower_bound(changes.begin(), changes.end(), name, by_name),
                           std::make_pair(name, change));
        }

        for (int row = 0; row < db_.Records().Count(); ++row) {
            const auto match = find_change(FieldView(db_.Records().At(row), Field::VolLabel));
            if (match == changes.end())
                continue;
            const VolumeChange* const it = &match->second;
            if (record_update_hook_)
                record_update_hook_(row);
            db_.SetRecordField(row, it->online, Field::Online);
            const QString path = GetField(db_.Records().At(row), Field::FileName);
            const QString old_drive = DriveOfPath(path, it->old_drives);
            if (!old_drive.isEmpty() && !it->new_drive.isEmpty())
                db_.SetRecordField(row, ReplaceDriveOfPath(path, old_drive, it->new_drive), Field::FileName);
        }
        VolumeList = updated;
        installed = true;
        if (availability_changed_)
            availability_changed_();
    } catch (const std::exception&) {
        return installed;
    }
    return true;
}
