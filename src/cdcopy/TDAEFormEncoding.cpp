// The copy run's MP3 encoding: the outside encoder run on each extracted work file,
// then the new file's tag, its final name and its library record.
#include "cdcopy/EncoderPage.h"
#include "cdcopy/TDAEForm.h"
#include "library/EventLog.h"
#include "library/id3v1/TrackTag.h"
#include "mainwindow/AppEvents.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

QString Mp3WorkPath(const QString& work_path) {
    const QFileInfo info(work_path);
    return info.path() + u'/' + info.fileName().chopped(std::min<qsizetype>(3, info.fileName().size())) + QStringLiteral("mp3");
}

}  // namespace

void TDAEForm::EncodeNewFile(const QString& work_path) {
    const CopyRow& row = disc_->Titles().rows[static_cast<size_t>(current_track_index_)];
    tag_values_ = EncodedTrackTag({AlbumArtistEdit_->text(), row.artist, AlbumEdit_->text(), current_track_index_,
                                   row.title, YearEdit_->text(), comboGenre_->currentText()});
    const QFileInfo work(work_path);
    // A file left by an earlier run must not pass for this one's.
    QFile::remove(Mp3WorkPath(work_path));
    EncodeFile(LameArguments(work.fileName(), encoder_page_->LAMEQualParm()), work.path());
}

void TDAEForm::EncodeFile(const QStringList& arguments, const QString& folder) {
    DisplayDAEMessage(QStringLiteral("Encoding WAV file to MP3 format"));
    const QString program = setup_.encoder_program.isEmpty() ? SystemEncoderProgram() : setup_.encoder_program;
    WriteEventLog(QStringLiteral("Executing ") + program + u' ' + arguments.join(u' '), true);
    QString error_text;
    int error_code = 0;
    if (!encoder_.Start(program, arguments, folder, encoder_page_->HideLame(), error_text, error_code)) {
        WriteEventLog(error_text);
        AppException(this, QStringLiteral("Exception"),
                     QStringLiteral("Lame Encoder failed to start up.  Error Code %1").arg(error_code));
    }
    // The poll finds a failed start at once, with nothing encoded.
    encoder_polling_ = true;
    StartupTimer_->start();
}

void TDAEForm::CheckEncoderDone() {
    if (!encoder_polling_)
        return;
    if (encoder_.Running()) {
        status_[1]->setText(status_[1]->text().isEmpty() ? QStringLiteral(" Encoding Track to MP3 Format") : QString());
        return;
    }
    encoder_polling_ = false;
    StartupTimer_->stop();
    const QString mp3_work = Mp3WorkPath(work_wave_path_);
    const bool made = QFile::exists(mp3_work);
    if (!EncoderRunSucceeded(encoder_.NormalExit(), encoder_.ExitCode(), made)) {
        // Whatever a failed run left is not a whole MP3 file.
        QFile::remove(mp3_work);
        KeepUnencodedTrack(encoder_.NormalExit()
                               ? QStringLiteral("MP3 encoder ended with exit code %1").arg(encoder_.ExitCode())
                               : QStringLiteral("MP3 encoder did not run to its end"));
    } else {
        WriteTrackTag(mp3_work, tag_values_);
        const QString final_path = target_folder_ + u'/' + track_file_name_ + QStringLiteral(".mp3");
        QFile::remove(final_path);
        DisplayDAEMessage(QStringLiteral("Naming file"));
        if (!QFile::rename(mp3_work, final_path)) {
            DisplayDAEMessage(QStringLiteral("Error occurred naming file"));
            QFile::remove(mp3_work);  // the next track's encoding would replace it
            KeepUnencodedTrack(QStringLiteral("MP3 file could not be named ") + final_path);
        } else {
            DisplayDAEMessage(QStringLiteral("Deleting WAV file"));
            QFile::remove(work_wave_path_);
            copied_files_ << final_path;
            if (const QString record = MakeDatabaseRecord(final_path); !record.isEmpty()) {
                library_records_ << record;
                records_pending_ = true;
            }
        }
    }
    status_[1]->clear();
    CopyNextTrack();
}

void TDAEForm::KeepUnencodedTrack(const QString& why) {
    DisplayDAEMessage(why);
    // The next track's extraction would replace the work file.
    const QString wave_path = target_folder_ + u'/' + track_file_name_ + QStringLiteral(".wav");
    QFile::remove(wave_path);
    if (QFile::rename(work_wave_path_, wave_path))
        DisplayDAEMessage(QStringLiteral("WAV file kept as ") + wave_path);
    track_peak_ = 0;
    failed_encodes_ << track_file_name_;
}
