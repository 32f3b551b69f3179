#include "cdcopy/CDCopyWindow.h"

#include "cdcopy/TDAEForm.h"
#include "library/LibraryDatabase.h"
#include "library/id3v1/GenreLists.h"
#include "mainwindow/TMainForm.h"
#include "platform/CdReader.h"

#include <QDate>
#include <QStorageInfo>

ProgramRun::CDCopyMaker CDCopyWindowMaker(std::function<QStringList()> drives) {
    return [drives = std::move(drives)](ProgramRun& run) -> QWidget* {
        TMainForm* window = run.Window();
        if (!window)
            return nullptr;
        DAEFormSetup setup;
        setup.main_ini = run.Life().MainIni();
        setup.user_folder = window->UserFolder();
        setup.program_folder = window->ProgramFolder();
        setup.drives = drives();
        setup.genre_names = UserGenreNames;
        setup.view_names = window->Database().ViewNames();
        setup.current_year = [] { return QDate::currentDate().year(); };
        setup.free_bytes = [](const QString& folder) { return QStorageInfo(folder).bytesAvailable(); };
        const auto& search = run.Settings().SearchPanel;
        setup.title_sources = {search.AlbumArtistField, search.TrackArtistField, search.AlbumTitleField,
                               search.TrackTitleField, search.Delimiter1, search.Delimiter2};
        return new TDAEForm(std::move(setup), window);
    };
}
