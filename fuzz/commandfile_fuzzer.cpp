// fuzz-links: velorand_player
// The remote command file: any bytes split into lines and parse without a crash, every
// command keeps its values in range, and the file taken over yields exactly its lines.
#include "player/RemoteCommands.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList skipped;
    const CommandLines lines = SplitCommandLines(bytes, &skipped);
    for (const QByteArray& line : lines) {
        if (line.size() > kMaxCommandLineBytes)
            std::abort();
        const RemoteCommand command = ParseCommandLine(DecodeTextLine(line));
        if (command.percent < 0 || command.percent > 100)
            std::abort();
        if (command.kind == RemoteCommand::Kind::Key &&
            !((command.virtual_key >= 0x70 && command.virtual_key <= 0x7B) ||
              (command.virtual_key >= 'A' && command.virtual_key <= 'Z') ||
              (command.virtual_key >= '0' && command.virtual_key <= '9')))
            std::abort();
    }

    const QString path = QDir(folder.path()).filePath("CmdList");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    CommandFileInbox inbox(folder.path() + "/");
    QString error;
    const std::optional<CommandLines> taken = inbox.Take(&error);
    if (!taken || (bytes.size() <= CommandFileInbox::kMaxTakeBytes && *taken != lines))
        std::abort();
    // The second look removes the taken file and finds nothing more.
    const std::optional<CommandLines> again = inbox.Take(&error);
    if (!again || !again->isEmpty() || inbox.HasNew())
        std::abort();
    return 0;
}
