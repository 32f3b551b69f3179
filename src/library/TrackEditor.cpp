/*
 * Edits one library record together with the name and tag of its audio file. LoadTrack copies the
 * record to working_ and stored_, and LoadInfo reads the file into edited_ and saved_; edits go to
 * working_ and edited_, while the other two keep what was last loaded or saved. CmpData compares
 * the two sides and sets the change flags that SaveChanges acts on. SaveChanges lets
 * UpdateFileInfo rename and tag the file first, and puts the record into the table only when that
 * was not refused.
 */
#include "library/TrackEditor.h"

#include "library/CategoryList.h"
#include "library/Dereference.h"
#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "library/RecordKey.h"
#include "library/RecordLists.h"
#include "library/TextHelpers.h"
#include "library/audioinfo/ReadFileInfo.h"
#include "library/id3v1/GenreLists.h"
#include "library/id3v1/TrackTag.h"
#include "platform/FileAvailable.h"
#include "platform/FileError.h"
#include "platform/ShellLink.h"
#include "platform/TextFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Any code without a text of its own still shows its number: 7 gives "Error 7: Unknown error".
QString TranslateIOError(int code) {
    QString text;
    switch (code) {
    case 2: text = QStringLiteral("File not found"); break;
    case 5: text = QStringLiteral("File is read only"); break;
    case 6: text = QStringLiteral("Invalid file handle"); break;
    case RenameInUse: text = QStringLiteral("Unable to rename (file in use)"); break;
    case RenameDuplicateKey:
        text = QStringLiteral("Rename cancelled (new file name would result in duplicate key)");
        break;
    case RenameUndoFailed: text = QStringLiteral("Error occurred undoing rename"); break;
    case TagWriteFailed: text = QStringLiteral("Error occurred updating ID3 Tag"); break;
    default: text = QStringLiteral("Unknown error"); break;
    }
    return QStringLiteral("Error %1: %2").arg(code).arg(text);
}

QString ApplyCaseCommand(CaseCommand command, const QString& text) {
    switch (command) {
    case CaseCommand::Upper: return text.toUpper();
    case CaseCommand::Lower: return text.toLower();
    case CaseCommand::CapitaliseWords: return CapitaliseWords(text);
    case CaseCommand::CapitalisePhrase: {
        // Everything is lowered first, then the first ASCII letter is raised, wherever it stands:
        // "01 - HELLO World" becomes "01 - Hello world". A text without such a letter is only
        // lowered.
        QString t = text.toLower();
        for (QChar& c : t) {
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
                c = c.toUpper();
                break;
            }
        }
        return t;
    }
    case CaseCommand::Underscores: return QString(text).replace(QLatin1Char('_'), QLatin1Char(' '));
    case CaseCommand::TidySpaces: return TidySpaces(text);
    case CaseCommand::Clear: return {};
    }
    return text;
}

// A pasted file name loses its extension in every box but the file-name box, which needs it:
// "Song.mp3" becomes "Song". Both extensions are four characters with the dot, hence the fixed
// cut.
QString PastedBoxText(EditBox box, const QString& text) {
    if (box != EditBox::FileName &&
        (text.endsWith(QLatin1String(".MP3"), Qt::CaseInsensitive) ||
         text.endsWith(QLatin1String(".WAV"), Qt::CaseInsensitive)))
        return text.chopped(4);
    return text;
}

// The kernel checks for an existing target and renames in one step, so a file that turns up under
// the new name after an earlier FileAvailable check is still not overwritten.
bool RenameNoReplace(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These two errors are how a kernel or file system without the no-replace flag answers. Any
    // other error, such as an existing target, is a real refusal and must not reach the fallback.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a hard link cannot replace either.
    if (::link(a.constData(), b.constData()) != 0)
        return false;
    // Until the old name is removed the file has both names. If that removal fails, the new name
    // is taken away again and the comma expression yields false.
    return ::unlink(a.constData()) == 0 || (::unlink(b.constData()), false);
}

namespace {

bool TrackArtistMode(const LibraryDatabase& db) { return db.State().TrackArtistMode; }

// What the artist boxes show for a record line.
QString AlbumArtistOf(const QString& line, bool track_mode) {
    // In track mode the two fields change places for a record with its own track artist: with
    // AlbumArtist "X" and TrackArtist "Y", the album artist shown is Y and the track artist X. Out
    // of track mode it is the other way round.
    const QString f16 = GetField(line, Field::TrackArtist);
    return track_mode && !f16.isEmpty() ? f16 : GetField(line, Field::AlbumArtist);
}
QString TrackArtistOf(const QString& line, bool track_mode) {
    const QString f16 = GetField(line, Field::TrackArtist);
    // A record without its own track artist shows an empty box in track mode, but the album artist
    // in the other mode; CmpData allows for the second case.
    if (track_mode)
        return f16.isEmpty() ? QString() : GetField(line, Field::AlbumArtist);
    return f16.isEmpty() ? GetField(line, Field::AlbumArtist) : f16;
}

QString SwapFields(QString line, int a, int b) {
    // Both values are read before either is replaced, since the first replacement overwrites one
    // of them.
    const QString fa = GetField(line, a);
    const QString fb = GetField(line, b);
    line = ReplaceField(line, fb, a);
    return ReplaceField(line, fa, b);
}

QString FileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

} // namespace

TrackEditor::TrackEditor(LibraryDatabase& db, TrackEditorHost& host, const QStringList& category_names,
                         QString program_folder, QString user_folder)
    : db_(db), host_(host), category_names_(category_names), program_folder_(std::move(program_folder)),
      user_folder_(std::move(user_folder)) {}

// Replaces the track being edited without asking, so uncommitted and unsaved edits are lost. An
// index outside the table returns false and leaves the current track as it was.
bool TrackEditor::LoadTrack(int index) {
    if (index < 0 || index >= db_.Records().Count())
        return false;
    index_ = index;
    working_ = stored_ = db_.Records().At(index);
    LoadInfo();
    return true;
}

// Fills the boxes from working_, not from the table, and reads the file anew. That is why Undo can
// call it once it has put working_ back.
void TrackEditor::LoadInfo() {
    // While this is set, CmpData returns without comparing and SetSwap leaves the record alone, so
    // half-filled boxes are never taken for edits.
    loading_ = true;
    message_.clear();
    for (EditBoxState& b : boxes_)
        b = EditBoxState{};
    const QString path = GetField(working_, Field::FileName);
    shortcut_ = IsShortcutFile(path);
    const QString real = Dereference(path);
    edited_ = TMyMpegInfo{};
    ReadFileInfo(real, edited_);
    // The name box, the folder checks and the rename all start from RealPath, so it needs a value
    // even when reading the file gave none.
    if (edited_.RealPath.isEmpty())
        edited_.RealPath = real;

    const bool track_mode = TrackArtistMode(db_);
    B(EditBox::Track).text = GetField(working_, Field::Track);
    B(EditBox::TrackNo).text = GetField(working_, Field::TrackNo);
    B(EditBox::Album).text = GetField(working_, Field::Album);
    B(EditBox::Artist1).text = AlbumArtistOf(working_, track_mode);
    B(EditBox::Artist2).text = TrackArtistOf(working_, track_mode);
    swap_ = GetField(working_, Field::SwapNames) == QLatin1String("1");
    B(EditBox::Comment).text = GetField(working_, Field::Comment);
    B(EditBox::Year).text = GetField(working_, Field::Year);
    B(EditBox::FileName).text = FileNameOf(edited_.RealPath);

    if (edited_.FileType == QLatin1String("MPEG")) {
        // A tag without an album artist takes the one the record shows, so a later tag write has a
        // value for it.
        if (edited_.AlbumArtist.isEmpty())
            edited_.AlbumArtist = B(EditBox::Artist1).text;
        B(EditBox::ID3Album).text = edited_.Album;
        B(EditBox::ID3Artist).text = edited_.Artist;
        B(EditBox::ID3Track).text = edited_.Title;
        B(EditBox::ID3Comment).text = edited_.Comment;
        B(EditBox::ID3TrackNo).text = edited_.TrackNo;
        B(EditBox::ID3Year).text = edited_.Year;
        // A genre met for the first time joins the user's list and is saved at once, before
        // anything is edited.
        if (!edited_.Genre.isEmpty() && !UserGenreNames.contains(edited_.Genre)) {
            UserGenreNames.append(edited_.Genre);
            SaveUserGenres();
        }
        B(EditBox::ID3Genre).text = edited_.Genre;
    }
    if (shortcut_) {
        message_ = QStringLiteral("This virtual track is a link (shortcut) to the above audio file");
    } else if (!edited_.TagRead) {
        const QString ext = QFileInfo(real).suffix().toUpper();
        if (!FileAvailable(real))
            message_ = QStringLiteral("Source file not found");
        else if (ext == QLatin1String("MP3"))
            message_ = QStringLiteral("This MP3 file has no ID3 Tag");
        else
            message_ = QStringLiteral("This file type (.") + ext + QStringLiteral(") does not have an ID3 Tag");
        for (EditBox b : {EditBox::ID3Album, EditBox::ID3Artist, EditBox::ID3Track, EditBox::ID3Comment,
                          EditBox::ID3TrackNo, EditBox::ID3Year, EditBox::ID3Genre})
            B(b).text.clear();
    }

    const QString views = GetField(working_, Field::LibraryViews);
    const QString categories = GetField(working_, Field::Categories);
    // A text shorter than 32 characters leaves the remaining ticks off.
    for (int i = 0; i < 32; ++i) {
        views_[i] = i < views.size() && views[i] != QLatin1Char('0');
        categories_[i] = i < categories.size() && categories[i] == QLatin1Char('1');
    }
    const QString tempo = GetField(working_, Field::Tempo);
    if (tempo == QLatin1String("s") || tempo == QLatin1String("m") || tempo == QLatin1String("f"))
        tempo_ = tempo[0];
    const QString loudness = GetField(working_, Field::Loud);
    if (loudness == QLatin1String("s") || loudness == QLatin1String("m") || loudness == QLatin1String("l"))
        loudness_ = loudness[0];
    // saved_ is the baseline for the tag and file-name boxes, so it is copied once edited_ is
    // complete. loading_ has to be cleared before CmpData, which would otherwise return without
    // comparing.
    saved_ = edited_;
    loading_ = false;
    CmpData();
}

QString TrackEditor::Caption() const {
    return QStringLiteral("DB Info for Track : ") + Box(EditBox::TrackNo).text + QLatin1Char(' ') +
           Box(EditBox::Track).text;
}

// The genre's position in ID3GenreNames as text, matched with regard to case; the empty text when
// it is not in the list.
QString TrackEditor::GenreNumber() const {
    const qsizetype i = ID3GenreNames.indexOf(Box(EditBox::ID3Genre).text);
    return i < 0 ? QString() : QString::number(i);
}

// Changes only the box; working_ and edited_ follow in Leave. An equal text does not set the
// modified mark, so filling a box with what it already shows causes no commit.
void TrackEditor::SetText(EditBox box, const QString& text) {
    if (B(box).text == text)
        return;
    B(box).text = text;
    B(box).modified = true;
    CmpData();
}

// Changes the working copy only, never the table. The result says whether the line really changed.
bool TrackEditor::UpdateRowData(const QString& text, int n) {
    const QString before = working_;
    working_ = ReplaceField(working_, text, n);
    CmpData();
    return working_ != before;
}

// Commits a box to working_ or edited_ when the user leaves it. The modified mark is taken and
// cleared first, so leaving a second time without typing does not commit most boxes again. False
// comes back only for a refused file name.
bool TrackEditor::Leave(EditBox box) {
    EditBoxState& b = B(box);
    const bool edited = b.modified;
    b.modified = false;
    const QString t = b.text.trimmed();
    // For fields that must not become empty: an emptied box is not written and the record keeps
    // its former value.
    const auto keep_non_empty = [&](int n) {
        if (edited && !t.isEmpty()) {
            b.text = t;
            UpdateRowData(t, n);
        }
    };
    switch (box) {
    case EditBox::Artist1:
        // In track mode a record with its own track artist holds its album artist in the
        // TrackArtist field, so the edit has to go there.
        keep_non_empty(TrackArtistMode(db_) && !GetField(working_, Field::TrackArtist).isEmpty() ? Field::TrackArtist
                                                                                                 : Field::AlbumArtist);
        break;
    case EditBox::Album: keep_non_empty(Field::Album); break;
    case EditBox::Track: keep_non_empty(Field::Track); break;
    case EditBox::Artist2:
        if (edited)
            CommitTrackArtist();
        break;
    case EditBox::Comment:
        if (edited) {
            b.text = t;
            UpdateRowData(t, Field::Comment);
        }
        break;
    case EditBox::TrackNo:
        if (edited) {
            // "7" becomes "07"; a text that is not a number, such as "A1", and an empty one stay
            // as typed.
            b.text = ZeroPad(t, 2);
            UpdateRowData(b.text, Field::TrackNo);
        }
        break;
    case EditBox::Year:
        b.text = t;
        UpdateRowData(t, Field::Year);
        break;
    case EditBox::ID3Album:
        if (edited)
            edited_.Album = b.text = t;
        break;
    case EditBox::ID3Artist: edited_.Artist = b.text = t; break;
    case EditBox::ID3Track:
        if (edited)
            edited_.Title = b.text = t;
        break;
    case EditBox::ID3Comment:
        if (edited)
            edited_.Comment = b.text = t;
        break;
    case EditBox::ID3TrackNo:
        if (edited)
            edited_.TrackNo = b.text = ZeroPad(t, 2);
        break;
    case EditBox::ID3Year:
        // Keeps the four characters an ID3v1 tag has room for: "2004-05-01" becomes "2004".
        if (edited)
            edited_.Year = b.text = t.left(4).trimmed();
        break;
    case EditBox::ID3Genre: CommitGenre(); break;
    case EditBox::FileName:
        if (edited) {
            if (!FileNameOk()) {
                // The mark is set again so that the next Leave checks the name once more instead
                // of passing over it.
                b.modified = true;
                return false;
            }
            b.text = t;
            // The typed name is joined to the folder of the saved path. Nothing moves on disk
            // until UpdateFileInfo finds the two paths different.
            edited_.RealPath = QFileInfo(saved_.RealPath).absolutePath() + QLatin1Char('/') + t;
            UpdateRowData(edited_.RealPath, Field::FileName);
        }
        break;
    case EditBox::Count: break;
    }
    CmpData();
    return true;
}

void TrackEditor::CommitTrackArtist() {
    QString album_artist = B(EditBox::Artist1).text.trimmed();
    B(EditBox::Artist1).text = album_artist;
    QString text = B(EditBox::Artist2).text.trimmed();
    // A track artist equal to the album artist is stored as empty, which is how a record says that
    // it has none of its own.
    if (text == album_artist)
        text.clear();
    B(EditBox::Artist2).text = text;
    if (!TrackArtistMode(db_)) {
        UpdateRowData(text, Field::TrackArtist);
        return;
    }
    // Track-artist mode keeps a record's own track artist in field 1.
    QString line = working_;
    // The line is brought to the plain layout, changed, and swapped back if a track artist
    // remains. With "X" in AlbumArtist and "Y" in TrackArtist, entering "Z" goes through Y/X and
    // Y/Z to Z/Y; clearing the box ends at Y and empty. Without the first swap the new text would
    // overwrite the album artist.
    if (!GetField(line, Field::TrackArtist).isEmpty())
        line = SwapFields(line, Field::AlbumArtist, Field::TrackArtist);
    line = ReplaceField(line, text, Field::TrackArtist);
    if (!text.isEmpty())
        line = SwapFields(line, Field::AlbumArtist, Field::TrackArtist);
    working_ = line;
    CmpData();
}

void TrackEditor::CommitGenre() {
    const QString text = B(EditBox::ID3Genre).text;
    // Only texts of more than two characters join the list, which keeps out short entries such as
    // "12". The genre itself is taken over either way.
    if (!UserGenreNames.contains(text) && text.trimmed().size() > 2) {
        UserGenreNames.append(text);
        SaveUserGenres();
    }
    edited_.Genre = text;
    UpdateRowData(text, Field::Genre);
}

void TrackEditor::SaveUserGenres() {
    // The list is sorted in memory even when there is no user folder to write it to. A failed
    // write is only logged, so the new genre stays usable and editing goes on.
    UserGenreNames.sort(Qt::CaseInsensitive);
    if (user_folder_.isEmpty())
        return;
    try {
        WriteTextLines(QDir(user_folder_).filePath(QStringLiteral("UserGenreList.txt")), UserGenreNames);
    } catch (const FileError& e) {
        WriteEventLog(QString::fromUtf8(e.what()));
    }
}

bool TrackEditor::FileNameOk() {
    const QString name = B(EditBox::FileName).text.trimmed();
    B(EditBox::FileName).text = name;
    const QString old_name = FileNameOf(saved_.RealPath);
    const QString folder = QFileInfo(saved_.RealPath).absolutePath();
    bool ok = true;
    // Names that differ only in case skip the test, since on a file system that ignores case
    // "Song.mp3" would find "song.mp3", the very file being renamed.
    if (name.toUpper() != old_name.toUpper() && FileAvailable(QDir(folder).filePath(name))) {
        host_.Warn(QStringLiteral("A file already exists with this name."));
        ok = false;
    }
    // Runs even after the first warning, so a name that breaks both rules gives two. Case does not
    // count: "mp3" to "MP3" is allowed.
    if (QFileInfo(name).suffix().toUpper() != QFileInfo(old_name).suffix().toUpper()) {
        host_.Warn(QStringLiteral("File type change not allowed."));
        ok = false;
    }
    return ok;
}

void TrackEditor::RunCaseCommand(EditBox box, CaseCommand command) {
    B(box).text = ApplyCaseCommand(command, B(box).text);
    // Underscores and spaces only change the text; the others commit it.
    if (command == CaseCommand::Underscores || command == CaseCommand::TidySpaces) {
        CmpData();
        return;
    }
    // Leave ignores most boxes that are not marked as modified, so without this the new text would
    // stay in the box and not reach the record or tag.
    B(box).modified = true;
    Leave(box);
}

void TrackEditor::SetSwap(bool on) {
    swap_ = on;
    // Off is stored as the empty text, not as "0".
    if (!loading_)
        UpdateRowData(on ? QStringLiteral("1") : QString(), Field::SwapNames);
}

void TrackEditor::SetTempo(QChar tempo) {
    tempo_ = tempo;
    UpdateRowData(QString(tempo), Field::Tempo);
}

void TrackEditor::SetLoudness(QChar loudness) {
    loudness_ = loudness;
    UpdateRowData(QString(loudness), Field::Loud);
}

// i must be 0 to 31; it is not checked here.
void TrackEditor::SetView(int i, bool on) {
    views_[i] = on;
    SaveViews();
    if (CurrentView >= 0 && CurrentView < 32 && index_ >= 0 && index_ < db_.Records().Count()) {
        // A reload is requested only when the tick disagrees with the record's mark for the view
        // now shown. The request is never withdrawn here, so setting a tick and taking it back
        // leaves it pending.
        const bool in_view = db_.Records().GetField(index_, Field::ViewMark) == QLatin1String("1");
        if (views_[CurrentView] != in_view)
            db_.State().ViewReloadPending = true;
    }
}

void TrackEditor::SetCategory(int i, bool on) {
    categories_[i] = on;
    SaveGenre();
}

namespace {
// The text has 32 characters whatever is ticked, the first standing for tick 0: ticks 0 and 2 give
// "101" and 29 zeros.
QString BitText(const std::array<bool, 32>& ticks) {
    QString bits(32, QLatin1Char('0'));
    for (int i = 0; i < 32; ++i)
        if (ticks[size_t(i)])
            bits[i] = QLatin1Char('1');
    return bits;
}
} // namespace

void TrackEditor::SaveViews() { UpdateRowData(BitText(views_), Field::LibraryViews); }

// Writes the category ticks; the record's genre text is written by CommitGenre.
void TrackEditor::SaveGenre() { UpdateRowData(BitText(categories_), Field::Categories); }

// Works out all change flags from scratch and returns true when nothing differs. Whatever alters a
// box, a tick or working_ has to call it afterwards, since SaveChanges trusts file_info_changed_
// as it was last left. During loading it returns the previous result.
bool TrackEditor::CmpData() {
    if (loading_)
        return !any_change_;
    const bool track_mode = TrackArtistMode(db_);
    // Besides answering, this sets the box's own differs mark.
    const auto differ = [&](EditBox box, const QString& value) {
        B(box).differs = Box(box).text != value;
        return Box(box).differs;
    };
    const QString views = GetField(stored_, Field::LibraryViews);
    const QString categories = GetField(stored_, Field::Categories);
    views_changed_ = categories_changed_ = false;
    for (int i = 0; i < 32; ++i) {
        views_changed_ |= views_[i] != (i < views.size() && views[i] == QLatin1Char('1'));
        categories_changed_ |= categories_[i] != (i < categories.size() && categories[i] == QLatin1Char('1'));
    }
    db_dot_ = false;
    // The calls are joined with |= and not with ||, which would stop at the first difference and
    // leave the marks of the later boxes out of date.
    db_dot_ |= differ(EditBox::Artist1, AlbumArtistOf(stored_, track_mode));
    db_dot_ |= differ(EditBox::Album, GetField(stored_, Field::Album));
    db_dot_ |= differ(EditBox::Track, GetField(stored_, Field::Track));
    db_dot_ |= differ(EditBox::Comment, GetField(stored_, Field::Comment));
    db_dot_ |= swap_ != (GetField(stored_, Field::SwapNames) == QLatin1String("1"));
    db_dot_ |= differ(EditBox::TrackNo, GetField(stored_, Field::TrackNo));
    db_dot_ |= differ(EditBox::Year, GetField(stored_, Field::Year));
    // A null tempo or loudness means that none has been chosen, and is not counted as a change.
    db_dot_ |= !tempo_.isNull() && QString(tempo_) != GetField(stored_, Field::Tempo);
    db_dot_ |= !loudness_.isNull() && QString(loudness_) != GetField(stored_, Field::Loud);
    // A record without its own track artist shows the album artist there: no change.
    const bool artist2 = differ(EditBox::Artist2, TrackArtistOf(stored_, track_mode))
                         && !(GetField(stored_, Field::TrackArtist).isEmpty()
                              && Box(EditBox::Artist2).text == Box(EditBox::Artist1).text);
    // differ has marked the box by its text alone, so the mark is set again with the exception
    // applied.
    B(EditBox::Artist2).differs = artist2;

    file_info_changed_ = false;
    file_info_changed_ |= differ(EditBox::ID3Album, saved_.Album);
    file_info_changed_ |= differ(EditBox::ID3Artist, saved_.Artist);
    file_info_changed_ |= differ(EditBox::ID3Track, saved_.Title);
    file_info_changed_ |= differ(EditBox::ID3Comment, saved_.Comment);
    file_info_changed_ |= differ(EditBox::ID3TrackNo, saved_.TrackNo);
    file_info_changed_ |= differ(EditBox::ID3Year, saved_.Year);
    file_info_changed_ |= differ(EditBox::ID3Genre, saved_.Genre);
    file_info_changed_ |= differ(EditBox::FileName, FileNameOf(saved_.RealPath));
    if (!TagEditable()) {
        // No tag to edit: only the file name counts.
        file_info_changed_ = Box(EditBox::FileName).differs;
    }
    // Comparing the whole lines catches changes that no box above is checked for, such as the
    // record's Genre field set by CommitGenre.
    any_change_ = db_dot_ || artist2 || views_changed_ || categories_changed_ || file_info_changed_ ||
                  working_ != stored_;
    return !any_change_;
}

// Carries the record's boxes over to the tag boxes and edited_; the file is not touched until
// SaveChanges.
void TrackEditor::CopyDBToID3() {
    B(EditBox::ID3Album).text = edited_.Album = Box(EditBox::Album).text;
    B(EditBox::ID3Track).text = edited_.Title = Box(EditBox::Track).text;
    const QString track_no = ZeroPad(Box(EditBox::TrackNo).text.trimmed(), 2);
    B(EditBox::ID3TrackNo).text = Box(EditBox::TrackNo).text;
    edited_.TrackNo = track_no;
    B(EditBox::TrackNo).text = track_no;
    UpdateRowData(track_no, Field::TrackNo);
    B(EditBox::ID3Comment).text = edited_.Comment = Box(EditBox::Comment).text;
    B(EditBox::ID3Year).text = edited_.Year = Box(EditBox::Year).text.left(4).trimmed();
    // The tag's artist is the track artist if there is one, else what the tag box already holds,
    // and the album artist only when both are empty.
    const QString track_artist = Box(EditBox::Artist2).text.trimmed();
    if (!track_artist.isEmpty())
        B(EditBox::ID3Artist).text = track_artist;
    if (Box(EditBox::ID3Artist).text.isEmpty())
        B(EditBox::ID3Artist).text = Box(EditBox::Artist1).text;
    edited_.Artist = Box(EditBox::ID3Artist).text;
    edited_.AlbumArtist = Box(EditBox::Artist1).text;
    // Only an empty comment or one that starts with "@" is replaced; other text stays, and the
    // album artist is then not added. Album artist "X" with artist "Y" and no comment gives "@X".
    const QString comment = Box(EditBox::ID3Comment).text;
    // An album artist other than the track artist travels in the comment behind "@".
    if (edited_.AlbumArtist != edited_.Artist && (comment.isEmpty() || comment.startsWith(QLatin1Char('@'))))
        B(EditBox::ID3Comment).text = edited_.Comment = QLatin1Char('@') + edited_.AlbumArtist;
    // The first ticked category decides. The search ends there even when no user genre bears its
    // name, and the genre box then keeps its text.
    for (int i = 0; i < 32 && i < category_names_.size(); ++i) {
        if (!categories_[i])
            continue;
        const QString name = CategoryName(category_names_[i]).trimmed();
        for (const QString& genre : std::as_const(UserGenreNames)) {
            if (genre.compare(name, Qt::CaseInsensitive) == 0) {
                B(EditBox::ID3Genre).text = genre;
                break;
            }
        }
        break;
    }
    edited_.Genre = Box(EditBox::ID3Genre).text;
    CmpData();
}

void TrackEditor::CopyID3ToDB() {
    B(EditBox::Album).text = Box(EditBox::ID3Album).text;
    UpdateRowData(Box(EditBox::Album).text, Field::Album);
    B(EditBox::Track).text = Box(EditBox::ID3Track).text;
    UpdateRowData(Box(EditBox::Track).text, Field::Track);
    B(EditBox::TrackNo).text = Box(EditBox::ID3TrackNo).text;
    UpdateRowData(Box(EditBox::TrackNo).text, Field::TrackNo);
    // Reads back the form CopyDBToID3 writes, with an optional real comment behind a second "@":
    // "@X@live" gives album artist "X" and comment "live", while "@X" leaves the comment empty.
    QString comment = Box(EditBox::ID3Comment).text;
    if (comment.startsWith(QLatin1Char('@'))) {
        const QString rest = comment.mid(1);
        const qsizetype at = rest.indexOf(QLatin1Char('@'));
        B(EditBox::Artist1).text = at < 0 ? rest : rest.left(at);
        comment = at < 0 ? QString() : rest.mid(at + 1);
    }
    B(EditBox::Comment).text = comment;
    UpdateRowData(comment, Field::Comment);
    if (Box(EditBox::Artist1).text != Box(EditBox::ID3Artist).text) {
        B(EditBox::Artist2).text = Box(EditBox::ID3Artist).text;
        CommitTrackArtist();
    }
    CopyID3GenreToVLGenre();
    B(EditBox::Year).text = Box(EditBox::ID3Year).text;
    UpdateRowData(Box(EditBox::Year).text, Field::Year);
    CmpData();
}

void TrackEditor::CopyID3GenreToVLGenre() {
    if (ID3GenreNames.isEmpty())
        return;
    const std::optional<int> number = ParseInt(GenreNumber());
    // A genre that is not in the list counts as number 12, the same fallback UpdateFileInfo uses.
    // The next check covers a list too short to have that entry.
    const int n = !number || *number < 0 || *number >= ID3GenreNames.size() ? 12 : *number;
    if (n >= ID3GenreNames.size())
        return;
    const QString bits = MapID3ToVLGenre(ID3GenreNames[n].trimmed(), category_names_);
    // All 32 ticks are overwritten, so categories chosen before do not survive the copy.
    for (int i = 0; i < 32; ++i)
        categories_[i] = i < bits.size() && bits[i] == QLatin1Char('1');
    SaveGenre();
}

void TrackEditor::SaveChanges(bool ask) {
    // The record is looked up by key because its row may have changed since it was loaded; the
    // remembered row serves only when the key is not found. This happens before UpdateFileInfo,
    // which can change the key.
    int index = db_.FindRecordByKey(GetField(working_, Field::DbKey));
    if (index < 0)
        index = index_;
    bool refused = false;
    if (file_info_changed_) {
        // An answer of no, like a failed file update, keeps the whole record out of the table.
        // working_ keeps the edits, so they still count as unsaved.
        if (ask && !host_.AskYesNo(QStringLiteral("Changes to Filename and/or ID3 Tag have not been saved.\nSave ?")))
            refused = true;
        else if (!UpdateFileInfo())
            refused = true;
    }
    // Both write 32 characters whatever the record held, so a shorter text is filled out here, and
    // that alone makes working_ differ from stored_.
    SaveViews();
    SaveGenre();
    if (!refused && working_ != stored_ && index >= 0 && index < db_.Records().Count()) {
        LibraryRecords& records = db_.Records();
        records.SetLine(index, working_);
        LibraryChangeState& state = db_.State();
        state.SaveCountdown = 20;
        // The line stays in its row for now. A sort is requested only if it no longer fits between
        // its neighbours, so an edit that keeps the order causes none.
        if ((index + 1 < records.Count() && CompareRecordText(working_, records.At(index + 1)) > 0) ||
            (index > 0 && CompareRecordText(working_, records.At(index - 1)) < 0))
            state.SortRequested = true;
        state.ViewReloadPending = true;
        // stored_ and index_ are brought up to date before the host is told, and before CmpData,
        // which would otherwise go on reporting the saved edits as changes.
        stored_ = working_;
        index_ = index;
        host_.RecordStored(index);
    }
    CmpData();
}

// Renames first, then writes the tag under the new name. code holds the failure, 0 meaning none,
// and a failed rename skips the tag. A tag failure does not undo a rename already made. message_
// tells the user the outcome in either case.
bool TrackEditor::UpdateFileInfo() {
    int code = 0;
    bool renamed = false;
    bool tagged = false;
    QString reason;
    const QString old_path = saved_.RealPath;
    const QString new_path = edited_.RealPath;
    if (old_path != new_path) {
        const QString old_key = GetField(stored_, Field::DbKey);
        // The key keeps the file's date: a clash is known before anything moves.
        QString new_key = MakeRecordKey(old_path, new_path);
        const int other = db_.FindRecordByKey(new_key);
        // A key that belongs to the edited record itself is no clash.
        if (new_key != old_key && other >= 0 && other != index_) {
            code = RenameDuplicateKey;
        } else {
            // The host hears of the rename beforehand, so that it can let go of the file.
            host_.ReleaseFile(old_path);
            // Failure is assumed until the rename has worked; only then is the code put back to 0.
            code = RenameInUse;
            if (RenameNoReplace(old_path, new_path)) {
                renamed = true;
                // Pictures named like the track move with it: "a.mp3" without its last three
                // characters is "a.", which gives "a.bmp" and "a.jpg". The result is ignored, so a
                // picture already present at the new name is kept and the track's rename still
                // stands.
                for (const char* ext : {"bmp", "jpg"}) {
                    const QString from = DropLastChars(old_path, 3) + QLatin1String(ext);
                    if (FileAvailable(from))
                        RenameNoReplace(from, DropLastChars(new_path, 3) + QLatin1String(ext));
                }
                // Set at once, because the tag step below opens the file by this path and a later
                // save compares with it.
                saved_.RealPath = new_path;
                // The key is made again from the file under its new name; this value, not the one
                // used for the clash test, goes into the play lists and the record.
                new_key = MakeRecordKey(new_path, new_path);
                code = 0;
                if (new_key != old_key) {
                    host_.RekeySavedPlayLists(old_key, new_key);
                    const QString renames = QDir(program_folder_).filePath(QStringLiteral("Renames.txt"));
                    try {
                        QStringList lines = QFile::exists(renames) ? ReadTextLines(renames) : QStringList{};
                        // An earlier line for the same old path is removed, so the new one takes
                        // its place.
                        const int old_line = FindByField(lines, 1, old_path);
                        if (old_line >= 0)
                            lines.removeAt(old_line);
                        lines.append(old_path + QLatin1Char('\t') + new_path + QLatin1Char('\t'));
                        std::sort(lines.begin(), lines.end(),
                                  [](const QString& a, const QString& b) { return CompareRecordText(a, b) < 0; });
                        WriteTextLines(renames, lines);
                    } catch (const FileError& e) {
                        // The rename stands; only its record in the list is lost.
                        WriteEventLog(QString::fromUtf8(e.what()));
                    }
                    host_.RekeyPlayer(old_key, new_key);
                    working_ = ReplaceField(working_, new_key, Field::DbKey);
                }
                // The record follows its file at once, so the key index, the lists and
                // the record never disagree after a later failure.
                working_ = ReplaceField(working_, new_path, Field::FileName);
                if (index_ >= 0 && index_ < db_.Records().Count()) {
                    db_.SetRecordField(index_, GetField(working_, Field::DbKey), Field::DbKey);
                    db_.SetRecordField(index_, new_path, Field::FileName);
                    // stored_ receives only the new key and path. Other edits still differ from
                    // working_, so SaveChanges goes on to store them.
                    stored_ = ReplaceField(ReplaceField(stored_, GetField(working_, Field::DbKey), Field::DbKey),
                                           new_path, Field::FileName);
                    // The key in the table has changed, and FindRecordByKey has to find the record
                    // under the new one.
                    db_.RebuildKeyIndex();
                }
            }
        }
    }
    if (code != 0) {
        // No rename took place, so the record, edited_ and the box return to the old name
        // together; otherwise they would name a file that does not exist or belongs to another
        // record.
        working_ = ReplaceField(working_, saved_.RealPath, Field::FileName);
        edited_.RealPath = saved_.RealPath;
        B(EditBox::FileName).text = FileNameOf(saved_.RealPath);
    }
    // For a shortcut the tag is left alone; only the rename above applies.
    if (code == 0 && !shortcut_) {
        // The file is read again so that whatever the editor has no box for is written back as it
        // stands now. Only the eight edited texts are laid over it.
        TMyMpegInfo fresh;
        if (ReadFileInfo(saved_.RealPath, fresh) && fresh.FileType == QLatin1String("MPEG")) {
            fresh.AlbumArtist = edited_.AlbumArtist;
            fresh.Artist = edited_.Artist;
            fresh.Album = edited_.Album;
            fresh.Title = edited_.Title;
            fresh.TrackNo = edited_.TrackNo;
            fresh.Comment = edited_.Comment;
            fresh.Genre = edited_.Genre;
            fresh.Year = edited_.Year;
            // Only a genre given as a number is checked: one outside the list, or too large for an
            // int, becomes "12". A name goes through unchanged.
            if (IsNumber(fresh.Genre)) {
                const int genre = ParseInt(fresh.Genre).value_or(-1);
                if (genre < 0 || genre >= ID3GenreNames.size())
                    fresh.Genre = QStringLiteral("12");
            }
            const QString target = fresh.RealPath.isEmpty() ? saved_.RealPath : fresh.RealPath;
            // Read before the write, which may change it; it is needed only if that write fails.
            const QDateTime modified = QFileInfo(target).lastModified();
            if (WriteTrackTag(target, fresh)) {
                tagged = true;
            } else {
                code = TagWriteFailed;
                // The refusal the user can mend is named beside the code.
                if (FileAvailable(target) && IsReadOnlyFile(target))
                    reason = QStringLiteral("the file is read only");
                // The date is part of the key: a half-done write must not change it.
                QFile file(target);
                // Append opens the file for writing, which setting the time needs, without
                // emptying it.
                if (modified.isValid() && file.open(QIODevice::Append))
                    file.setFileTime(modified, QFileDevice::FileModificationTime);
            }
        }
        // From here the tag texts count as saved. After a failure saved_ keeps the old ones, so
        // CmpData still shows the edits as pending and they can be saved again.
        if (code == 0) {
            saved_.AlbumArtist = edited_.AlbumArtist;
            saved_.Artist = edited_.Artist;
            saved_.Album = edited_.Album;
            saved_.Title = edited_.Title;
            saved_.TrackNo = edited_.TrackNo;
            saved_.Comment = edited_.Comment;
            saved_.Genre = edited_.Genre;
            saved_.Year = edited_.Year;
        }
    }
    bool ok = true;
    if (code != 0) {
        message_ = TranslateIOError(code);
        WriteEventLog(message_ + QStringLiteral(" - occurred while writing filename or info to ") + old_path);
        if (!reason.isEmpty())
            message_ += QStringLiteral(" (") + reason + u')';
        ok = false;
    } else {
        // A rename and a tag write together read "Filename changed and ID3 Tag updated"; with
        // neither, the message is empty.
        message_ = renamed ? QStringLiteral("Filename changed") : QString();
        if (renamed && tagged)
            message_ += QStringLiteral(" and ");
        if (tagged)
            message_ += QStringLiteral("ID3 Tag updated");
    }
    CmpData();
    return ok;
}

// Goes back to the last stored state, not to the one first loaded. A rename already made stays, as
// stored_ and the file both carry the new name.
void TrackEditor::Undo() {
    working_ = stored_;
    LoadInfo();
}

// Takes over categories changed in the table outside the editor. They go into working_ and stored_
// alike, so they do not count as an edit; other pending edits stay, but unsaved category ticks are
// replaced.
void TrackEditor::ReloadCategories() {
    if (index_ < 0 || index_ >= db_.Records().Count())
        return;
    const QString categories = db_.Records().GetField(index_, Field::Categories);
    for (int i = 0; i < 32; ++i)
        categories_[size_t(i)] = i < categories.size() && categories[i] == QLatin1Char('1');
    working_ = ReplaceField(working_, categories, Field::Categories);
    stored_ = ReplaceField(stored_, categories, Field::Categories);
    CmpData();
}

// Runs every record through the editor itself, so the track open before is dropped and the last
// one stays loaded. progress is called before a record is saved. Nothing is asked, and a file that
// fails is logged by UpdateFileInfo while the loop goes on.
void TrackEditor::WriteAllTags(const std::function<void(int index)>& progress) {
    const int count = db_.Records().Count();
    for (int index = 0; index < count; ++index) {
        if (!LoadTrack(index))
            break;
        CopyDBToID3();
        if (progress)
            progress(index);
        SaveChanges(false);
    }
}
