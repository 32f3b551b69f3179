#pragma once
// The outside MP3 encoder, one run at a time: started with an argument vector in a
// working folder (never through a shell), then polled for its end without waiting.
// User-interface thread: the end is noticed through the event loop.
#include <QProcess>
#include <QString>
#include <QStringList>

// The encoder program: Debian's "lame" as found on PATH.
QString SystemEncoderProgram();

class EncoderProcess {
public:
    EncoderProcess() = default;
    EncoderProcess(const EncoderProcess&) = delete;
    EncoderProcess& operator=(const EncoderProcess&) = delete;
    // A running encoder is killed.
    ~EncoderProcess();

    // hidden: the encoder's console output goes to the null device, else to this
    // program's streams. False when it could not be started; error_text then says why.
    bool Start(const QString& program, const QStringList& arguments, const QString& folder, bool hidden,
               QString& error_text, int& error_code);
    // A started process that has not ended yet.
    bool Running() const;
    // The last run ended by itself with this exit code (crashes and kills are not normal).
    bool NormalExit() const;
    int ExitCode() const;
    // Kills a running encoder and waits (bounded) for it to go, so its files can be removed.
    void Terminate();

private:
    QProcess process_;
    bool started_ = false;
};
