// The track editor's model on real MP3 files in a scratch folder.
#include "library/TrackEditor.h"

#include "id3v1/FileScene.h"
#include "id3v1/ID3v1Fixtures.h"
#include "library/LibraryDatabase.h"
#include "library/RecordFields.h"
#include "library/RecordKey.h"
#include "library/TempMessages.h"
#include "library/audioinfo/MpegFixtures.h"
#include "library/audioinfo/ReadFileInfo.h"
#include "library/id3v1/GenreLists.h"
#include "platform/TextFile.h"
#include "support/RecordLine.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Two frame headers exactly one frame length apart, so that a reader looking for the next header
// where the first frame ends finds it. The filler byte cannot pass for a header, which begins with
// 0xFF.
QByteArray Audio() {
    QByteArray data(4000, char(0x5A));
    Put(data, 0, Mpeg1Layer3Header());
    Put(data, kMpeg1Layer3FrameLength, Mpeg1Layer3Header());
    return data;
}

// Notes down what the editor asks of its host, so tests can check both that a call came and that
// none did. Each question gets the current value of answer, which a test sets beforehand to play a
// Yes or a No.
struct RecordingHost : TrackEditorHost {
    bool answer = true;
    QStringList asked, warned, released, stored;
    // Each pair is the old key, then the new one.
    QList<QPair<QString, QString>> rekeyed_player, rekeyed_lists;
    bool AskYesNo(const QString& text) override {
        asked << text;
        return answer;
    }
    void Warn(const QString& text) override { warned << text; }
    void ReleaseFile(const QString& path) override { released << path; }
    void RekeyPlayer(const QString& o, const QString& n) override { rekeyed_player.append({o, n}); }
    void RekeySavedPlayLists(const QString& o, const QString& n) override { rekeyed_lists.append({o, n}); }
    void RecordStored(int index) override { stored << QString::number(index); }
};

// Members are built in the order declared, after the FileScene base. The editor is handed db,
// host, categories and the folder, so it has to come last.
struct EditorScene : FileScene {
    TempMessageStatusView view;
    LibraryDatabase db{view};
    RecordingHost host;
    // A name, a tab and a two-digit number. The number is the position of the category's flag in
    // the Categories field, so "10..." ticks Jazz and "01..." ticks Rock.
    QStringList categories{"Jazz\t00", "Rock\t01"};
    // UserGenreNames is global. This copy is taken before the constructor body overwrites the
    // list, and the destructor puts it back for other tests.
    QStringList saved_user = UserGenreNames;
    TrackEditor editor{db, host, categories, dir.path(), dir.path()};

    EditorScene() {
        UserGenreNames = ID3GenreNames;
        db.State().DatabaseOpen = true;
    }
    ~EditorScene() { UserGenreNames = saved_user; }

    // A track "Band - Album - 05 Title" in an MP3 file carrying an ID3v1 tag; extra fields override.
    QString AddTrack(const QString& name, std::initializer_list<std::pair<int, QString>> extra = {}) {
        // The tag's genre 17 is Rock while the record below ticks Jazz. The two differ so that a
        // copy in either direction can be seen.
        const QString path = dir.write(name, Audio() + ID3v1Block({"Title", "Band", "Album", "1999", "", 5, 0, 1, 17}));
        // The time can only be set on an open file, and Append opens it without cutting its
        // content. The fixed date must be in place before the key is made below; the saving test
        // expects it to survive.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::Append) &&
                    file.setFileTime(QDateTime(QDate(2003, 4, 5), QTime(6, 7, 8)), QFileDevice::FileModificationTime));
        QString line = RecordLine({{Field::AlbumArtist, "Band"},
                                   {Field::Album, "Album"},
                                   {Field::TrackNo, "05"},
                                   {Field::Track, "Title"},
                                   {Field::DbKey, MakeRecordKey(path, path)},
                                   {Field::LibraryViews, QString(32, '0')},
                                   {Field::Categories, "10" + QString(30, '0')},
                                   {Field::FileName, path},
                                   {Field::Year, "1999"}});
        // Applied after the key was made, so overriding a field leaves DbKey as it is.
        for (const auto& [n, value] : extra)
            line = ReplaceField(line, value, n);
        db.Records().Append(line);
        // The record went straight into the list, so the index has to be rebuilt for
        // FindRecordByKey to find it.
        db.RebuildKeyIndex();
        return path;
    }
    // Reads the stored record, not the editor's WorkingRecord; the two differ until a save. The
    // shared name is harmless to Field::DbKey and the like, because lookup before :: ignores
    // functions.
    QString Field(int n) const { return db.Records().GetField(editor.EditedRecordIndex(), n); }
    // The text is committed to the working record on Leave, by the box's own rule. The result of
    // Leave is dropped here; the test of the name checks calls both steps itself to see it.
    void Type(EditBox box, const QString& text) {
        editor.SetText(box, text);
        editor.Leave(box);
    }
};

// Artist2 is filled from the album artist though the record's own field is empty. That borrowed
// value must not count as an edit, or every such track would look changed as soon as it is loaded.
TEST(TrackEditor, LoadsTheRecordAndItsTagWithoutReportingAChange) {
    EditorScene s;
    s.AddTrack("a.mp3");
    ASSERT_TRUE(s.editor.LoadTrack(0));
    EXPECT_EQ(s.editor.Box(EditBox::Artist2).text, "Band") << "no own track artist: the album artist";
    EXPECT_EQ(s.editor.Box(EditBox::ID3Track).text, "Title");
    EXPECT_EQ(s.editor.Box(EditBox::FileName).text, "a.mp3");
    EXPECT_EQ(s.editor.Caption(), "DB Info for Track : 05 Title");
    EXPECT_TRUE(s.editor.CategoryTicked(0));
    EXPECT_FALSE(s.editor.AnyChange());
    // Only row 0 exists, so loading row 1 has to fail.
    EXPECT_FALSE(s.editor.LoadTrack(1));
}

TEST(TrackEditor, EachBoxCommitsByItsOwnRule) {
    struct Case {
        const char* name;
        EditBox box;
        QString typed;
        int field;
        QString stored;  // field's value after leaving the box
    };
    // Empty input is treated box by box: blanks in the album artist are ignored and "Band" stays,
    // while the comment may be cleared.
    const Case cases[] = {
        {"an empty album artist is ignored", EditBox::Artist1, "  ", Field::AlbumArtist, "Band"},
        {"the title is trimmed", EditBox::Track, "  New  ", Field::Track, "New"},
        {"a track number is zero-padded", EditBox::TrackNo, "7", Field::TrackNo, "07"},
        {"the comment may become empty", EditBox::Comment, "", Field::Comment, ""},
        {"the year is trimmed", EditBox::Year, " 2001 ", Field::Year, "2001"},
        {"a track artist equal to the album artist is none", EditBox::Artist2, "Band", Field::TrackArtist, ""},
        {"a distinct track artist goes to field 16", EditBox::Artist2, "Guest", Field::TrackArtist, "Guest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorScene s;
        // The comment starts as "Note", so that clearing it is a real change. Each row has its own
        // scene, so no commit carries over to the next.
        s.AddTrack("a.mp3", {{Field::Comment, "Note"}});
        s.editor.LoadTrack(0);
        s.Type(c.box, c.typed);
        EXPECT_EQ(GetField(s.editor.WorkingRecord(), c.field), c.stored);
    }

    // Track-artist mode keeps the record's own track artist in field 1.
    EditorScene s;
    // Set before LoadTrack, because the mode decides which field fills which box: here Artist1
    // shows the TrackArtist field and Artist2 the AlbumArtist field.
    s.db.State().TrackArtistMode = true;
    s.AddTrack("a.mp3", {{Field::AlbumArtist, "Guest"}, {Field::TrackArtist, "Band"}});
    s.editor.LoadTrack(0);
    EXPECT_EQ(s.editor.Box(EditBox::Artist1).text, "Band");
    EXPECT_EQ(s.editor.Box(EditBox::Artist2).text, "Guest");
    EXPECT_FALSE(s.editor.AnyChange());
    s.Type(EditBox::Artist2, "Other");
    EXPECT_EQ(GetField(s.editor.WorkingRecord(), Field::AlbumArtist), "Other");
    EXPECT_EQ(GetField(s.editor.WorkingRecord(), Field::TrackArtist), "Band");
    // Without a second artist the record returns to its plain form: "Band" moves from TrackArtist
    // into AlbumArtist, and TrackArtist is emptied.
    s.Type(EditBox::Artist2, "");
    EXPECT_EQ(GetField(s.editor.WorkingRecord(), Field::AlbumArtist), "Band");
    EXPECT_EQ(GetField(s.editor.WorkingRecord(), Field::TrackArtist), "");
}

TEST(TrackEditor, CopiesBetweenTheDatabaseAndTheTag) {
    struct Case {
        const char* name;
        QString track_artist, comment;
        QString tag_artist, tag_comment;
    };
    // The tag has a single artist, so the album artist goes into the comment as "@Band". That
    // happens only if there is a track artist and the comment is empty or already starts with @; a
    // comment such as "Note" wins, and the album artist is then not carried over.
    const Case cases[] = {
        {"the album artist travels behind @", "Guest", "", "Guest", "@Band"},
        {"an @ comment is replaced", "Guest", "@Old", "Guest", "@Band"},
        {"another comment is kept", "Guest", "Note", "Guest", "Note"},
        {"no track artist: the album artist", "", "", "Band", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorScene s;
        // The track number is stored without its zero, while the tag side is expected to hold
        // "05".
        s.AddTrack("a.mp3", {{Field::TrackArtist, c.track_artist}, {Field::Comment, c.comment}, {Field::TrackNo, "5"}});
        s.editor.LoadTrack(0);
        s.editor.CopyDBToID3();
        EXPECT_EQ(s.editor.Box(EditBox::ID3Artist).text, c.tag_artist);
        EXPECT_EQ(s.editor.Box(EditBox::ID3Comment).text, c.tag_comment);
        EXPECT_EQ(s.editor.EditedFileInfo().TrackNo, "05");
        EXPECT_EQ(s.editor.Box(EditBox::ID3Genre).text, "Jazz") << "the first ticked category";
    }

    // Back: the comment's "@" part fills the album artist box, the tag artist the track artist.
    EditorScene s;
    s.AddTrack("a.mp3");
    s.editor.LoadTrack(0);
    // The text between the two @ signs is the album artist, and what follows the second is the
    // comment proper. "Soloist" differs from "Orchestra", so it is kept as the track artist.
    s.Type(EditBox::ID3Comment, "@Orchestra@Live");
    s.Type(EditBox::ID3Artist, "Soloist");
    s.Type(EditBox::ID3Track, "Other");
    s.editor.CopyID3ToDB();
    EXPECT_EQ(s.editor.Box(EditBox::Artist1).text, "Orchestra");
    EXPECT_EQ(GetField(s.editor.WorkingRecord(), Field::Comment), "Live");
    EXPECT_EQ(GetField(s.editor.WorkingRecord(), Field::TrackArtist), "Soloist");
    EXPECT_EQ(GetField(s.editor.WorkingRecord(), Field::Track), "Other");
    // "01" rather than "11": the genre's category replaces the Jazz tick instead of joining it.
    EXPECT_EQ(GetField(s.editor.WorkingRecord(), Field::Categories).left(2), "01")
        << "the tag genre Rock gives its category";
}

TEST(TrackEditor, SavingStoresTheRecordAndWritesTheTagAndUndoGoesBack) {
    EditorScene s;
    const QString path = s.AddTrack("a.mp3");
    s.editor.LoadTrack(0);
    // The title is typed twice because the database boxes and the tag boxes are edited separately.
    s.Type(EditBox::Track, "Dawn");
    s.Type(EditBox::ID3Track, "Dawn");
    EXPECT_TRUE(s.editor.FileInfoChanged());

    // No to the file question stores nothing at all.
    s.host.answer = false;
    // The refused save keeps the edits: the same call below, answered with Yes, stores "Dawn"
    // without any retyping.
    s.editor.SaveChanges(true);
    EXPECT_EQ(s.Field(Field::Track), "Title");
    EXPECT_TRUE(s.host.stored.isEmpty());

    s.host.answer = true;
    s.editor.SaveChanges(true);
    EXPECT_EQ(s.Field(Field::Track), "Dawn");
    EXPECT_EQ(s.host.stored, QStringList{"0"});
    EXPECT_EQ(s.db.State().SaveCountdown, 20);
    EXPECT_EQ(s.editor.Message(), "ID3 Tag updated");
    // Read afresh from the file, to prove that the tag reached the disk and not just the editor's
    // own state.
    TMyMpegInfo read;
    ASSERT_TRUE(ReadFileInfo(path, read));
    EXPECT_EQ(read.Title, "Dawn");
    // Writing to the file moves its modification date, so the save has to set the old one again.
    EXPECT_EQ(QFileInfo(path).lastModified().date(), QDate(2003, 4, 5)) << "the key's date is kept";
    EXPECT_FALSE(s.editor.AnyChange());

    s.Type(EditBox::Album, "Changed");
    EXPECT_TRUE(s.editor.AnyChange());
    s.editor.Undo();
    EXPECT_EQ(s.editor.Box(EditBox::Album).text, "Album");
    EXPECT_FALSE(s.editor.AnyChange());

    // A tag that cannot be written is a failure and stores nothing.
    QFile::setPermissions(path, QFile::ReadOwner);
    s.Type(EditBox::Track, "Dusk");
    s.Type(EditBox::ID3Track, "Dusk");
    // The stored title staying "Dawn" shows that a failed tag write holds back the record too, so
    // database and file do not drift apart.
    s.editor.SaveChanges(false);
    EXPECT_EQ(s.editor.Message(), "Error 9003: Error occurred updating ID3 Tag (the file is read only)");
    EXPECT_EQ(s.Field(Field::Track), "Dawn");
    EXPECT_TRUE(s.Log().contains("Error 9003: Error occurred updating ID3 Tag - occurred while writing filename or info to " + path));
}

TEST(TrackEditor, ARenameCarriesTheNewKeyEverywhere) {
    EditorScene s;
    const QString path = s.AddTrack("05 Old.mp3");
    // The picture is found by its base name and extension, so a copy of the MP3 data serves as
    // one.
    QFile::copy(path, s.dir.file("05 Old.jpg"));
    // Fetched now, because the save overwrites it in the record.
    const QString old_key = s.db.Records().GetField(0, Field::DbKey);
    s.editor.LoadTrack(0);
    s.Type(EditBox::FileName, "05 New.mp3");
    // The box holds the bare name, the working record the full path. Leaving the box changes only
    // the working record; the file moves on saving.
    EXPECT_EQ(GetField(s.editor.WorkingRecord(), Field::FileName), s.dir.file("05 New.mp3"));
    s.editor.SaveChanges(false);

    const QString new_path = s.dir.file("05 New.mp3");
    EXPECT_TRUE(QFile::exists(new_path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(s.dir.file("05 New.jpg"))) << "the picture follows";
    EXPECT_EQ(s.editor.Message(), "Filename changed and ID3 Tag updated");
    // Made after the save, when the file exists under its new name. The check that the keys differ
    // gives the re-keying checks below their meaning.
    const QString new_key = MakeRecordKey(new_path, new_path);
    EXPECT_NE(new_key, old_key);
    EXPECT_EQ(s.host.released, QStringList{path});
    ASSERT_EQ(s.host.rekeyed_player.size(), 1);
    EXPECT_EQ(s.host.rekeyed_player[0], qMakePair(old_key, new_key));
    EXPECT_EQ(s.host.rekeyed_lists.size(), 1);
    EXPECT_EQ(s.db.Records().GetField(0, Field::DbKey), new_key);
    EXPECT_EQ(s.db.Records().GetField(0, Field::FileName), new_path);
    EXPECT_EQ(s.db.FindRecordByKey(new_key), 0);
    // One line for each rename: old path, tab, new path, and a closing tab.
    EXPECT_EQ(ReadTextLines(s.dir.file("Renames.txt")), QStringList{path + "\t" + new_path + "\t"});
}

TEST(TrackEditor, ARenameIsRefusedOrCheckedBeforeAnythingMoves) {
    EditorScene s;
    const QString a = s.AddTrack("05 One.mp3");
    const QString b = s.AddTrack("Two.mp3");
    s.editor.LoadTrack(0);

    // A name whose key another record has: nothing moves.
    QFile::remove(b);
    // The file is gone but its record remains. The name therefore passes the check for existing
    // files on leaving the box, and only the key check in SaveChanges can stop it.
    s.Type(EditBox::FileName, "Two.mp3");
    s.editor.SaveChanges(false);
    EXPECT_EQ(s.editor.Message(), "Error 9001: Rename cancelled (new file name would result in duplicate key)");
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(s.host.released.isEmpty());
    // A refused rename puts the old name back into the box.
    EXPECT_EQ(s.editor.Box(EditBox::FileName).text, "05 One.mp3");
    EXPECT_EQ(s.db.Records().GetField(0, Field::FileName), a);

    // The name checks: an existing file, another extension; a change of case only passes.
    s.dir.write("Taken.mp3", "x");
    struct Case {
        QString name;
        bool passes;
        QString warning;
    };
    const Case cases[] = {
        {"Taken.mp3", false, "A file already exists with this name."},
        {"05 One.wav", false, "File type change not allowed."},
        {"05 ONE.mp3", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // All rows share one scene, so earlier warnings must be cleared first.
        s.host.warned.clear();
        s.editor.SetText(EditBox::FileName, c.name);
        EXPECT_EQ(s.editor.Leave(EditBox::FileName), c.passes);
        EXPECT_EQ(s.host.warned, c.warning.isEmpty() ? QStringList{} : QStringList{c.warning});
    }
    // A name differing in case only keeps the key: renamed, not re-keyed.
    const QString key = s.db.Records().GetField(0, Field::DbKey);
    // Saves the name left in the box by the last row, "05 ONE.mp3", so that row has to stay last.
    s.editor.SaveChanges(false);
    EXPECT_TRUE(QFileInfo::exists(s.dir.file("05 ONE.mp3")));
    EXPECT_TRUE(s.host.rekeyed_player.isEmpty());
    EXPECT_EQ(s.db.Records().GetField(0, Field::DbKey), key);
}

TEST(TrackEditor, RenameNoReplaceNeverOverwrites) {
    FileScene scene;
    const QString from = scene.dir.write("from", "A");
    const QString to = scene.dir.write("to", "B");
    // A plain POSIX rename would replace the target silently. The refusal must leave both files
    // alone, which is why the same source can still be moved to a free name below.
    EXPECT_FALSE(RenameNoReplace(from, to));
    EXPECT_EQ(scene.dir.read("to"), "B");
    EXPECT_TRUE(RenameNoReplace(from, scene.dir.file("fresh")));
    EXPECT_EQ(scene.dir.read("fresh"), "A");
}

TEST(TrackEditor, CaseCommandsAndErrorTexts) {
    struct Case {
        CaseCommand command;
        QString in, out;
    };
    // CapitalisePhrase raises the first letter, not the first character: in "12 THE ROAD" the
    // digits are passed over, T stays a capital and the rest is lowered.
    const Case cases[] = {
        {CaseCommand::Upper, "ab c", "AB C"},
        {CaseCommand::CapitaliseWords, "the long road", "The Long Road"},
        {CaseCommand::CapitalisePhrase, "12 THE ROAD", "12 The road"},
        {CaseCommand::Underscores, "a_b", "a b"},
        {CaseCommand::TidySpaces, " a  b , c ", "a b, c"},
        {CaseCommand::Clear, "x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(ApplyCaseCommand(c.command, c.in), c.out);
    }
    EXPECT_EQ(TranslateIOError(5), "Error 5: File is read only");
    EXPECT_EQ(TranslateIOError(9000), "Error 9000: Unable to rename (file in use)");
    EXPECT_EQ(TranslateIOError(42), "Error 42: Unknown error");
    // The audio extension is dropped whatever its letter case, except in the file name box, where
    // it belongs to the name.
    EXPECT_EQ(PastedBoxText(EditBox::Track, "Dew.Mp3"), "Dew");
    EXPECT_EQ(PastedBoxText(EditBox::Comment, "take.WAV"), "take");
    EXPECT_EQ(PastedBoxText(EditBox::FileName, "Dew.mp3"), "Dew.mp3") << "a file name keeps its extension";
}

TEST(TrackEditor, TheBatchCommandWritesEveryRecordIntoItsTag) {
    EditorScene s;
    // The first record's title and year differ from its tag, its track number lacks its zero;
    // the second agrees with its tag apart from the year.
    const QString a = s.AddTrack("a.mp3", {{Field::TrackNo, "5"}, {Field::Track, "Dawn"}, {Field::Year, "2004"}});
    const QString b = s.AddTrack("b.mp3", {{Field::Year, "2005"}});
    QList<int> shown;
    // The callback gets the index of each record in turn, in list order.
    s.editor.WriteAllTags([&](int index) { shown << index; });
    EXPECT_EQ(shown, (QList<int>{0, 1}));
    TMyMpegInfo read;
    ASSERT_TRUE(ReadFileInfo(a, read));
    EXPECT_EQ(read.Title, "Dawn");
    EXPECT_EQ(read.Year, "2004");
    ASSERT_TRUE(ReadFileInfo(b, read));
    // The same structure is read into again; the two years differ, so a value left over from the
    // first file would be noticed.
    EXPECT_EQ(read.Year, "2005");
    // The key is made again from the rewritten file. Finding the record by it shows that writing
    // the tag did not alter the key.
    const int first = s.db.FindRecordByKey(MakeRecordKey(a, a));
    ASSERT_GE(first, 0);
    EXPECT_EQ(s.db.Records().GetField(first, Field::TrackNo), "05") << "the padded track number is stored";
    EXPECT_TRUE(s.host.asked.isEmpty()) << "no question is asked";
}

} // namespace
