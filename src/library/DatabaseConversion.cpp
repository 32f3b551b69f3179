// Bringing a database file of version 018, 019 or 020 to the current version.
#include "library/DatabaseFile.h"

#include "library/BusySlot.h"
#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "library/TextHelpers.h"

namespace {

const QString ConversionText = QStringLiteral(
    "Your Velorand database will be updated to version DBV021\r"
    "\r"
    "It is recommended that you make a copy of the entire \"User Files\"\r"
    "folder before continuing. Failing to do so will mean that you will not\r"
    "be able to use the database and other files with previous versions\r"
    "of Velorand.\r"
    "\r"
    "Press Ok to continue, or Abort to exit now.");

}  // namespace

QString DatabaseFile::HeaderVersion() const {
    return db_.Records().IsEmpty() ? QString() : db_.Records().At(0).left(6);
}

// Needs a non-empty table. Only the first six characters change, so the artist mode and view names
// behind them are kept.
void DatabaseFile::SetHeaderVersion(const QString& version) {
    QStringList& lines = db_.Records().Lines();
    lines[0] = version + lines[0].mid(6);
}

bool DatabaseFile::Convertdb() {
    BusySlot busy;
    // Any answer but Ok stops here, before a row is changed.
    if (dialog_.ShowMessageDialog(ConversionText, MsgAlign::Left, DialogWarning,
                                  ButtonOk | ButtonAbort, NoDialogSlot, false) != DialogOk) {
        if (hooks_.FatalStop)
            hooks_.FatalStop();
        return false;
    }
    // The version is read anew before each step because each step raises it: a 018 file passes
    // through all three, a 020 file only through the last.
    if (HeaderVersion() == QLatin1String("DBV018"))
        Convert_018_To_019();
    if (HeaderVersion() == QLatin1String("DBV019"))
        Convert_019_To_020();
    if (HeaderVersion() == QLatin1String("DBV020"))
        Convert_020_To_021();
    return true;
}

void DatabaseFile::Convert_018_To_019() {
    WriteEventLog(QStringLiteral("Converting database from Ver 018 to Ver 019"), true);
    QStringList& lines = db_.Records().Lines();
    // Row 0 is the header, so records start at 1.
    for (qsizetype row = 1; row < lines.size(); ++row) {
        QString line = lines[row];
        // Only "n" becomes empty; any other text, an empty field included, becomes "1".
        for (int n : {Field::SwapNames, Field::Online, Field::Exists, Field::NtStat})
            line = ReplaceField(line, FieldView(line, n) == QLatin1String("n") ? QString() : QStringLiteral("1"), n);
        lines[row] = ReplaceField(line, QStringLiteral("0"), Field::ViewMark);
    }
    // Changes the last digit of the version in place: "DBV018" becomes "DBV019".
    lines[0][5] = QLatin1Char('9');
    db_.State().SaveCountdown = SaveDelaySeconds;
}

void DatabaseFile::Convert_019_To_020() {
    WriteEventLog(QStringLiteral("Converting database from Ver 019 to Ver 020"), true);
    QStringList& lines = db_.Records().Lines();
    const QString header = lines.takeFirst();
    for (int row = 0; row < db_.Records().Count(); ++row) {
        QString key;
        for (QChar c : FieldView(db_.Records().At(row), Field::DbKey)) {
            // Only capitals A to Z and digits stay in the key; lower-case letters are dropped, not
            // raised: "AB-12c" becomes "AB12".
            if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
                key += c;
        }
        db_.SetRecordField(row, key, Field::DbKey);
    }
    db_.Records().Lines().prepend(header);
    SetHeaderVersion(QStringLiteral("DBV020"));
    db_.State().SaveCountdown = SaveDelaySeconds;
}

void DatabaseFile::Convert_020_To_021() {
    WriteEventLog(QStringLiteral("Converting database from Ver 020 to Ver 021"), true);
    constexpr int OldFieldCount = 48;
    QStringList& lines = db_.Records().Lines();
    for (qsizetype row = 1; row < lines.size(); ++row) {
        const QString old = lines[row];
        // A row of another length is no version-020 record: the integrity
        // check logs and removes it as it stands.
        if (CountFields(old) != OldFieldCount)
            continue;
        QStringList fields(RecordFieldCount + 1);  // fields[n] is field n
        // Copies count fields in a row from position from of the old line to position to of the
        // new one.
        auto take = [&](int from, int to, int count) {
            for (int i = 0; i < count; ++i)
                fields[to + i] = GetField(old, from + i);
        };
        take(1, 1, 2);
        const QString name = GetField(old, 3);
        // Old field 3, a file name, is split into two fields, which is why the fields after it
        // move up by one.
        fields[Field::TrackNo] = TrackNoFromFileName(name);
        fields[Field::Track] = TitleFromFileName(name);
        // Old 4 to 26 become 5 to 27, 27 to 29 become 30 to 32, 31 to 47 become 33 to 49, and 48
        // becomes 51. Old field 30 is not carried over, and new fields that nothing fills stay
        // empty.
        take(4, 5, 23);
        take(27, 30, 3);
        take(31, 33, 17);
        take(48, 51, 1);
        QString line;
        // Each field, the last one too, is followed by a TAB, because the integrity check compares
        // the number of TABs with RecordFieldCount.
        for (int n = 1; n <= RecordFieldCount; ++n)
            line += fields[n] + QLatin1Char('\t');
        lines[row] = line;
    }
    db_.State().OrderCheckRequested = true;
    // Set after the rows are rebuilt; the header's other fields stay as they were.
    SetHeaderVersion(QLatin1String(DatabaseVersion));
    db_.State().SaveCountdown = SaveDelaySeconds;
}
