/*
 * Joins two sources by a short code: the texts parsed from the tool tip file and a fixed table
 * that names the controls for each code. LoadHints parses the file, walks the table and writes
 * each text found to the widgets with the matching object name. The table decides which codes have
 * any effect, so a code that stands only in the file is ignored. Both visibility switches are
 * applied here, by writing an empty hint in place of the text.
 */
#include "mainwindow/skin/Hints.h"

#include "platform/TextFile.h"

#include <QFile>
#include <QWidget>

QHash<QString, QString> ParseToolTips(const QStringList& lines) {
    QHash<QString, QString> texts;
    for (const QString& line : lines) {
        const int blank = line.indexOf(QLatin1Char(' '));
        // This covers a line with no blank (-1) and one that starts with a blank (0); neither has
        // a code to file the text under.
        if (blank <= 0)
            continue;
        // Only the first blank separates, so the text keeps its other blanks. "A1 Power^Off" is
        // stored under "A1" as "Power", a line break, "Off" and a closing "|". When a code occurs
        // twice, insert replaces the earlier text and the last line wins.
        QString text = line.mid(blank + 1);
        text.replace(QLatin1Char('^'), QLatin1Char('\n'));
        texts.insert(line.left(blank), text + QLatin1Char('|'));
    }
    return texts;
}

const QList<HintTarget>& HintTargets() {
    // Built on the first call and then shared, so the returned reference stays valid for later
    // callers.
    static const QList<HintTarget> targets = [] {
        QList<HintTarget> t;
        // The code and the long part are kept as bare pointers, which works because the calls
        // below pass string literals. One call makes one entry per name, all with the same code
        // and long part.
        const auto add = [&t](const char* code, std::initializer_list<const char*> names, const char* long_part = "",
                              bool list_hint = false) {
            for (const char* name : names)
                t.append({code, QString::fromLatin1(name), long_part, list_hint});
        };
        add("A1", {"PowerBtn"});
        add("A2", {"HelpBtn"});
        add("A3", {"MuteBtn"});
        add("A4", {"MasterVolumeSldr"});
        add("A5", {"PrevBtn"});
        add("A6", {"StopBtn"});
        add("A7", {"PauseBtn"});
        add("A8", {"PlayBtn"});
        add("A9", {"NextBtn"});
        add("A10", {"TrackPosSldr"});
        add("A11", {"PresetCoverPnl"});
        add("A15", {"ModeDisplay"});
        add("A16", {"SampleRate"});
        add("A17", {"BitRateDisplay"});
        // A code may be added more than once when its controls differ in the long part. Here the
        // six LEDs get "p" and the panel gets none, while all seven share the text of A20.
        add("A20", {"sslLED", "sshLED", "mmlLED", "mmhLED", "MinusLED", "ColonLED"}, "p");
        add("A20", {"PlayingTimePnl"});
        add("A21", {"LAudioLevelGuage", "RAudioLevelGuage"}, "p");
        add("A21", {"GuagePnl"});
        add("A22", {"ArtistMarquee"});
        add("A23", {"AlbumMarquee"});
        add("A24", {"TrackMarquee"});
        add("A26", {"ControlMessagePnl"});
        add("A30", {"PresetVolSldr"}, "p");
        add("A31", {"PitchSldr"}, "p");
        add("A32", {"EqPresetPnl"}, "p");
        add("A34", {"ClearPresetEqBtn"});
        add("A36", {"SetTrackEndsBtn"});
        add("A39", {"SaveTrackAudioSettingsBtn"});
        add("A45", {"MinimiseBtn"});
        add("A46", {"ToggleSizeBtn"});
        add("A47", {"CurrentTrackInfoBtn"});
        add("A48", {"OpenMaintPanelBtn"});
        add("A49", {"TimeSwitchBtn"});
        add("A50", {"RepeatBtn"});
        add("A51", {"ShuffleBtn"});
        add("A52", {"XFadeBtn"});
        add("A60", {"CDCover"}, "p");
        add("A65", {"MasterEqPnl"});
        add("A66", {"Spectrum"});
        add("A67", {"MasterEq01Sldr", "MasterEq02Sldr", "MasterEq03Sldr", "MasterEq04Sldr", "MasterEq05Sldr",
                    "MasterEq06Sldr", "MasterEq07Sldr", "MasterEq08Sldr", "MasterEq09Sldr", "MasterEq10Sldr"},
            "p");
        add("A68", {"ResetMasterEqBtn"});
        add("A70", {"ClockPnl"});
        add("A71", {"TimeSettingsCoverPnl"});
        add("A72", {"DisplayStartTimeBtn"});
        add("A73", {"DisplayStopTimeBtn"});
        add("A74", {"DisplayRealTimeBtn"});
        add("A75", {"SetSysTimeBtn"});
        // The clock digits carry "x" and the two panels below carry "p", again under one code.
        add("A76", {"ClockMinsUnits", "ClockMInsTens", "ClockHoursUnits", "ClockHoursTens", "ClockColon"}, "x");
        add("A76", {"ClockDigitsPnl", "ClockDisplayPnl"}, "p");
        add("A77", {"RemoteBtn"});
        add("L1", {"LibraryBtn"});
        add("L2", {"ByAlbumArtistBtn"});
        add("L3", {"ByTrackArtistBtn"});
        add("L4", {"FilterBtn"});
        add("L5", {"FilterOnOffBtn"});
        add("L6", {"EditViewBtn"});
        add("L7", {"ScrollViewsRightBtn"});
        add("L8", {"ScrollViewsLeftBtn"});
        add("L9", {"ViewButton01", "ViewButton02", "ViewButton03", "ViewButton04", "ViewButton05", "ViewButton06",
                   "ViewButton07", "ViewButton08", "ViewButton09", "ViewButton10"},
            "p");
        add("L11", {"CurrentViewBtn"});
        add("L12", {"LibraryStatusLED"});
        add("L16", {"AllAlbumsBtn"});
        add("L17", {"TrackSortBtn"});
        add("P1", {"PlaylistBtn"});
        add("P2", {"PlaySelectedBtn"});
        add("P3", {"PromoteBtn"});
        add("P4", {"DemoteBtn"});
        add("P5", {"DeleteTrackBtn"});
        add("P6", {"ClearPlayListBtn"});
        add("P7", {"NoDupsBtn"});
        add("P8", {"PLTotalTracksPnl"});
        add("P9", {"PLTotalTimePnl"});
        add("P11", {"PlayListSlider"});
        add("P20", {"SaveBtn"});
        add("P21", {"SavePLEdit"}, "p");
        add("P21", {"SaveNamePnl"});
        add("P22", {"LoadBtn"});
        add("P23", {"AddToBtn"});
        add("P24", {"DeleteBtn"});
        add("P26", {"SavedListSlider"});
        // The last argument marks these four lists, whose hints need both switches in LoadHints to
        // be on.
        add("L15", {"AATreeView"}, "", true);
        add("L30", {"TrackList"}, "", true);
        add("P10", {"PlayList"}, "", true);
        add("P25", {"SavedList"}, "", true);
        return t;
    }();
    return targets;
}

void LoadHints(QWidget& window, const QString& program_folder, bool show_hints, bool show_list_hints) {
    const QString path = program_folder + QStringLiteral("/ToolTips.txt");
    // Without the file the widgets keep whatever hints they already have; nothing is cleared.
    if (!QFile::exists(path))
        return;
    const QHash<QString, QString> texts = ParseToolTips(ReadTextLines(path));
    for (const HintTarget& target : HintTargets()) {
        const auto found = texts.constFind(QString::fromLatin1(target.code));
        // A code that the file does not supply leaves its controls untouched, even when hints are
        // switched off.
        if (found == texts.constEnd())
            continue;
        const bool shown = show_hints && (show_list_hints || !target.list_hint);
        // A hidden hint is still written, as an empty string, so that calling again with a switch
        // turned off removes the text set earlier.
        const QString hint = shown ? *found + QString::fromLatin1(target.long_part) : QString();
        // findChildren searches the descendants at every depth but not the window itself, so the
        // window is added separately when its own name matches. If several widgets share the name,
        // each one gets the hint.
        QList<QWidget*> controls = window.findChildren<QWidget*>(target.control);
        if (window.objectName() == target.control)
            controls.prepend(&window);
        for (QWidget* control : controls) {
            control->setProperty("hint", hint);
            // Cuts at the first "|": a hint ending in "Off|p" shows as "Off", and a "|" within the
            // file's text would end the tool tip there.
            control->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        }
    }
}
