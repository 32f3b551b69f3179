#pragma once
// The remote command file "CmdList": its lines as commands, and taking the file over from
// the programs that write it. Qt Core only; user-interface thread.
//
// A file named "CmdList" is unread. The reader takes it over by renaming it to
// "CmdList.taken" and reads it at once; writers go on appending to "CmdList", or make
// it anew, so nothing written after the rename is lost. A writer that opened the old file
// just before the rename still writes into the taken file: the reader reads that file
// once more at its next poll, for what came late, before it removes it. Each line is read
// once, so a bad line never makes earlier lines run again.
#include <QByteArray>
#include <QString>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <optional>

struct RemoteCommand {
    enum class Kind {
        Nothing,     // a line that matches nothing
        Volume,      // "VOL n": percent, 0 to 100
        Position,    // "POS n": percent, 0 to 100
        LoadLists,   // "LOADPL prefix": add the saved lists whose upper-cased name begins with it
        Repeat,      // "RN", "RF"
        Shuffle,     // "SN", "SF"
        Key,         // a key with its modifiers
    };
    Kind kind = Kind::Nothing;
    int percent = 0;
    bool on = false;
    QString prefix;
    int virtual_key = 0;  // Windows virtual-key code: 0x70 (F1) to 0x7B (F12), 'A'..'Z', '0'..'9'
    bool ctrl = false, alt = false, shift = false;

    bool operator==(const RemoteCommand&) const = default;
};

// One line of the command file (its line end removed). The first "^", "@" and "#" are
// taken out and give Ctrl, Alt and Shift; the rest, upper-cased and trimmed, is the command.
// A VOL or POS number out of range is held to 0 to 100; without a number the line is Nothing.
RemoteCommand ParseCommandLine(const QString& line);

// The lines of a command file as bytes, split at CR LF, LF or CR; the reader decodes each
// with DecodeTextLine (a line that is not UTF-8 reads as Windows-1252) and logs it with
// EscapedLogText. A line longer than kMaxCommandLineBytes is no command: it is never held
// whole, it is left out, and its head is named in skipped.
inline constexpr int kMaxCommandLineBytes = 256;
using CommandLines = QList<QByteArray>;
CommandLines SplitCommandLines(QByteArrayView bytes, QStringList* skipped = nullptr);

class CommandFileInbox {
public:
    // The command file is folder + "CmdList"; folder ends with a slash.
    explicit CommandFileInbox(QString folder);

    QString FilePath() const { return folder_ + file_name_; }
    QString TakenPath() const { return FilePath() + ".taken"; }

    // Something to take: an unread command file, or a taken one to look at again.
    bool HasNew() const;
    // The lines not read before: what came late into the taken file (which is then
    // removed), then the whole of an unread file (which becomes the taken file). nullopt,
    // with error set, when a file could not be taken or read; nothing read is lost then,
    // and the next call tries again. Only a regular file is taken: a folder, a FIFO or a
    // device named "CmdList" is left alone and named in error, never opened. error also
    // names, with a line they hold, what was read but not taken: the overlong lines
    // skipped, and the rest of a file beyond kMaxTakeBytes (the bytes of overlong lines
    // not counted) or kMaxScanBytes.
    std::optional<CommandLines> Take(QString* error);
    static constexpr qint64 kMaxTakeBytes = 256 * 1024;
    static constexpr qint64 kMaxScanBytes = 64 * 1024 * 1024;

private:
    // Reads the taken file from offset_; false on a read failure.
    bool ReadTaken(CommandLines& lines, QString* error);

    QString folder_;
    QString file_name_;
    // Bytes of the taken file already read; -1 while none was taken in this run (a taken
    // file left by an earlier run may have run already and is dropped).
    qint64 offset_ = -1;
};
