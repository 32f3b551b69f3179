/*
 * Opens the CD copy window for a program run and turns the tracks it copies into library records.
 * The maker returned by CDCopyWindowMaker fills a DAEFormSetup from the run's window, settings and
 * player and hands it to a new form. Copied files come back through RunCopiedRecords, which first
 * formats a line for each file and later adds the lines, sorts the database and re-checks the
 * album artist. The callbacks hold plain pointers and references to the window, player and
 * launcher, so these must live as long as the form can call them.
 */
#include "cdcopy/CDCopyWindow.h"

#include "cdcopy/TDAEForm.h"
#include "library/CategoryList.h"
#include "library/FormatRec.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryScanServices.h"
#include "library/MusicScan.h"
#include "library/RecordKey.h"
#include "library/id3v1/GenreLists.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "platform/CdReader.h"
#include "platform/Clock.h"
#include "platform/DriveTable.h"
#include "platform/Launcher.h"
#include "platform/MusicFolder.h"
#include "platform/SaneScanner.h"

#include <QDate>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>

namespace {

// The run's library as the copy window reaches it: records built as the music
// search builds them, added and sorted in, and the album artist's records re-checked.
class RunCopiedRecords final : public CopiedRecordsLibrary, private ScanProgress {
public:
    RunCopiedRecords(TMainForm& window, LibraryVolumes& volumes)
        : window_(window), services_(volumes, CategoryNames), scan_(window.Database(), services_, *this) {
        // Every track the user copies becomes a record, however short.
        services_.SetWavLength(WavLength::Any);
    }

    // The record key is made from the file's modification time and path, so call this once the
    // file is fully written: a later write would change the time the key stands on.
    QString FormatCopiedRecord(const QString& path, const TitleSources& sources) override {
        const QString mount = DriveOfPath(path);
        const QFileInfo info(path);
        const QString key = MakeRecordKey(PackFileTime(info.lastModified().toSecsSinceEpoch()), path);
        FormatRecContext context;
        context.sources = sources;
        context.track_artist_mode = window_.Database().State().TrackArtistMode;
        context.services = &services_;
        return FormatRec(FoundFileLine(path, key, services_.GetVolumeName(mount), services_.MyGetDriveType(mount)),
                         context);
    }

    // The database is opened first and sorted after the last append, because new lines go to the
    // end. The view is loaded here only when the re-check returns false.
    void AddCopiedRecords(const QStringList& lines, const QString& album_artist) override {
        window_.OpenDatabase();
        LibraryDatabase& db = window_.Database();
        for (const QString& line : lines)
            db.Records().Append(line);
        db.State().SaveCountdown = SaveDelaySeconds;
        db.State().SortRequested = true;
        db.SortDatabase();
        db.State().DatabaseOpen = true;
        if (!scan_.RecheckAlbumArtist(album_artist))
            window_.LoadView();
    }

private:
    // The re-check of a few records runs at once: nothing to stop, wait for or show.
    bool ScanAborted() override { return false; }
    bool EscapePressed() override { return false; }
    void WaitProcessingMessages(int) override {}
    void DriveWaitEnded() override {}
    void ShowProcessing(const QString&) override {}

    TMainForm& window_;
    // Must stay declared before scan_, whose constructor takes it: members are built in
    // declaration order and destroyed in reverse.
    LibraryScanServices services_;
    MusicScan scan_;
};

}  // namespace

ProgramRun::CDCopyMaker CDCopyWindowMaker(std::function<QStringList()> drives, QString encoder_program,
                                          std::function<QString()> music_folder) {
    // Calling an empty std::function throws, so the default is put in before the maker captures
    // it.
    if (!music_folder)
        music_folder = [] { return UserMusicFolder(); };
    // Drives and music folder are asked for at each opening, while the encoder program stays as
    // first given.
    return [drives = std::move(drives), encoder_program = std::move(encoder_program),
            music_folder = std::move(music_folder)](ProgramRun& run) -> QWidget* {
        TMainForm* window = run.Window();
        // Without a main window there is nothing to attach the form to, so the caller must be
        // ready for null.
        if (!window)
            return nullptr;
        DAEFormSetup setup;
        setup.main_ini = run.Life().MainIni();
        setup.user_folder = window->UserFolder();
        setup.music_folder = music_folder();
        setup.program_folder = window->ProgramFolder();
        setup.drives = drives();
        setup.encoder_program = encoder_program;
        setup.genre_names = UserGenreNames;
        setup.view_names = window->Database().ViewNames();
        setup.category_names = CategoryNames;
        // With no player, the library link and the three player callbacks stay unset.
        if (WindowPlayer* player = run.Player())
        {
            setup.library = std::make_shared<RunCopiedRecords>(*window, player->Volumes());
            // A paused deck still counts as Started, so playing needs both tests; Started and
            // Paused together is reported as paused.
            setup.player.playing = [player] {
                return player->Output().IsInWaveDev(DeckOutput::Started) && !player->Output().IsInWaveDev(DeckOutput::Paused);
            };
            setup.player.paused = [player] {
                return player->Output().IsInWaveDev(DeckOutput::Started) && player->Output().IsInWaveDev(DeckOutput::Paused);
            };
            setup.player.pause_button = [player] { player->Session().Player.PauseBtnClick(); };
        }
        setup.current_year = [] { return QDate::currentDate().year(); };
        // QStorageInfo answers -1 when it finds no valid volume for the folder.
        setup.free_bytes = [](const QString& folder) { return QStorageInfo(folder).bytesAvailable(); };
        const auto& search = run.Settings().SearchPanel;
        // Filled by position, so the order here must follow the members of TitleSources.
        setup.title_sources = {search.AlbumArtistField, search.TrackArtistField, search.AlbumTitleField,
                               search.TrackTitleField, search.Delimiter1, search.Delimiter2};
        setup.edit_caption = [window](int left, int width, int top, const QFont& font, const QString& text) {
            return window->EditCaption(left, width, top, font, text);
        };
        setup.views_renamed = [window](const QStringList& names) { window->RenameViews(names); };
        setup.categories_renamed = [window](const QStringList& lines) { return window->RenameCategories(lines); };
        // Reads the global list at each call, so it also gives names changed after the form was
        // opened.
        setup.current_category_names = [] { return CategoryNames; };
        setup.open_page = [&launcher = run.RunLauncher()](const QUrl& page) {
            // FullyEncoded keeps percent escapes such as %20 as they are, where the default form
            // may decode them.
            return launcher.OpenWebPage(page.toString(QUrl::FullyEncoded));
        };
        setup.scanner_devices = sane_scanner::Devices;
        setup.scan = sane_scanner::Scan;
        // The main window is passed as the form's parent.
        return new TDAEForm(std::move(setup), window);
    };
}
