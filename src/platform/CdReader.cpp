/*
 * Reads audio discs, or cue sheet images of them, through libcdio. CdReader owns the drive handle
 * and answers for the table of contents, CD-Text, speeds and tray; CdAudioExtractor borrows that
 * handle to read samples through paranoia. ReadToc replaces a drive's handle, so an extractor has
 * to be made after it and must not be used past the next ReadToc or the reader's end. Failing to
 * open a drive or an extractor throws CdError, while queries such as ReadToc and ReadCdText return
 * nothing instead.
 */
#include "platform/CdReader.h"

#include <QFile>
#include <QFileInfo>

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>
#include <cdio/mmc.h>
#include <cdio/mmc_hl_cmds.h>
#include <cdio/mmc_ll_cmds.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

// libcdio's own log handler ends the process on an error (a bad cue sheet, say); every
// failure here is answered by the call's result instead.
void LogQuietly(cdio_log_level_t, const char*) {}

// The log handler is global to the process, so it is set once, whichever thread gets here first.
void QuietLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler(LogQuietly); });
}

struct CdioDeleter {
    void operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }
};
using CdioHandle = std::unique_ptr<CdIo_t, CdioDeleter>;

// Returns an open handle or throws, so callers need no null check.
CdioHandle OpenCdio(const QString& device, bool image) {
    QuietLibrary();
    const QByteArray path = QFile::encodeName(device);
    CdIo_t* cdio = image ? cdio_open_cue(path.constData()) : cdio_open(path.constData(), DRIVER_DEVICE);
    if (!cdio)
        throw CdError("Cannot open the CD drive: " + device.toStdString());
    return CdioHandle(cdio);
}

// Track 0 stands for the disc as a whole. A field the disc lacks becomes an empty string.
QString CdText8(const cdtext_t* text, cdtext_field_t field, track_t track) {
    const char* value = cdtext_get_const(text, field, track);
    return value ? QString::fromUtf8(value) : QString();
}

}  // namespace

std::vector<int> CdToc::TrackOffsets() const {
    std::vector<int> offsets;
    offsets.reserve(tracks.size());
    for (const CdTrack& track : tracks)
        offsets.push_back(track.start);
    return offsets;
}

QStringList SystemCdDrives() {
    QuietLibrary();
    QStringList drives;
    // The list ends with a null entry and belongs to libcdio; the names are copied before it is
    // freed.
    if (char** list = cdio_get_devices(DRIVER_DEVICE)) {
        for (char** device = list; *device; ++device)
            drives << QFile::decodeName(*device);
        cdio_free_device_list(list);
    }
    return drives;
}

struct CdReader::Handle {
    CdioHandle cdio;
};

// image_ has to be declared before handle_ in the class, because opening the handle already uses
// it.
CdReader::CdReader(const QString& device)
    : device_(device), image_(device.endsWith(QStringLiteral(".cue"), Qt::CaseInsensitive)),
      handle_(std::make_unique<Handle>(Handle{OpenCdio(device, image_)})) {}

// Defaulted here, where Handle is a complete type, as unique_ptr needs to delete it.
CdReader::~CdReader() = default;
CdReader::CdReader(CdReader&&) noexcept = default;
CdReader& CdReader::operator=(CdReader&&) noexcept = default;

// The new handle is opened before the old one is let go, so a throw leaves the old one in place.
void CdReader::Reopen() { handle_->cdio = OpenCdio(device_, image_); }

QString CdReader::DriveName() const {
    if (image_)
        return QFileInfo(device_).fileName();
    cdio_hwinfo_t info{};
    if (!cdio_get_hwinfo(handle_->cdio.get(), &info))
        return {};
    // Each part is trimmed of padding, and the whole once more, so an empty vendor leaves no
    // leading space.
    return (QString::fromLatin1(info.psz_vendor).trimmed() + ' ' + QString::fromLatin1(info.psz_model).trimmed())
        .trimmed();
}

CdDriveStatus CdReader::Status() const {
    if (image_)
        return QFileInfo::exists(device_) ? CdDriveStatus::Ready : CdDriveStatus::NoDisc;
    CdIo_t* cdio = handle_->cdio.get();
    // Asked first, since an open tray would otherwise come out as NoDisc. Any other answer, an
    // error included, goes on to the readiness test.
    if (mmc_get_tray_status(cdio) == 1)
        return CdDriveStatus::DoorOpen;
    return mmc_test_unit_ready(cdio, 0) == DRIVER_OP_SUCCESS ? CdDriveStatus::Ready : CdDriveStatus::NoDisc;
}

std::optional<CdToc> CdReader::ReadToc() {
    // A drive's handle keeps the table it read first: a new disc needs a new handle.
    if (!image_) {
        try {
            Reopen();
        } catch (const CdError&) {
            return std::nullopt;
        }
    }
    CdIo_t* cdio = handle_->cdio.get();
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
        return std::nullopt;
    CdToc toc;
    const lba_t lead_out = cdio_get_track_lba(cdio, CDIO_CDROM_LEADOUT_TRACK);
    if (lead_out == CDIO_INVALID_LBA)
        return std::nullopt;
    toc.lead_out = lead_out;
    for (int i = 0; i < count; ++i) {
        const track_t number = static_cast<track_t>(first + i);
        const lba_t start = cdio_get_track_lba(cdio, number);
        // A track runs to the start of the next, the last to the lead-out: starts 150 and 15150
        // with lead-out 30150 give two lengths of 15000.
        const lba_t next = i + 1 < count ? cdio_get_track_lba(cdio, static_cast<track_t>(number + 1)) : lead_out;
        // One bad entry drops the whole table, so callers do not get a partial one.
        if (start == CDIO_INVALID_LBA || next == CDIO_INVALID_LBA || next < start)
            return std::nullopt;
        toc.tracks.push_back(
            CdTrack{number, start, next - start, cdio_get_track_format(cdio, number) == TRACK_FORMAT_AUDIO});
    }
    return toc;
}

std::optional<CdText> CdReader::ReadCdText() const {
    CdIo_t* cdio = handle_->cdio.get();
    const cdtext_t* text = cdio_get_cdtext(cdio);
    if (!text)
        return std::nullopt;
    CdText result;
    result.title = CdText8(text, CDTEXT_FIELD_TITLE, 0);
    result.performer = CdText8(text, CDTEXT_FIELD_PERFORMER, 0);
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK) {
        // Adds an entry for each track even when its text is missing, so index i matches tracks[i]
        // of ReadToc.
        for (int i = 0; i < count; ++i) {
            const track_t number = static_cast<track_t>(first + i);
            result.track_titles << CdText8(text, CDTEXT_FIELD_TITLE, number);
            result.track_performers << CdText8(text, CDTEXT_FIELD_PERFORMER, number);
        }
    }
    return result;
}

// Below DefaultCdSpeed the rate is rounded down to whole units, but not under 1: 1500 gives 8 and
// 100 gives 1.
bool CdReader::SetSpeed(int kilobytes_per_second) {
    if (image_)
        return false;
    // The drive's own units are 176 kB/s; "as fast as it goes" is a value above any drive's.
    const int units = kilobytes_per_second >= DefaultCdSpeed ? 0xFFFF : std::max(1, kilobytes_per_second / 176);
    return cdio_set_speed(handle_->cdio.get(), units) == DRIVER_OP_SUCCESS;
}

std::optional<int> CdReader::ReportedReadSpeed() const {
    // The capabilities page: the maximum read speed at bytes 8-9, the current at 14-15 of
    // the page, behind the 8-byte mode header.
    unsigned char buffer[64] = {};
    if (mmc_mode_sense(handle_->cdio.get(), buffer, sizeof buffer, CDIO_MMC_CAPABILITIES_PAGE) != DRIVER_OP_SUCCESS)
        return std::nullopt;
    const unsigned char* page = buffer + 8;
    // The high byte comes first: 0x02 and 0xC0 make 704 kB/s, which is 4x. Zero counts as no
    // answer.
    const int current = page[14] << 8 | page[15];
    return current > 0 ? std::optional<int>(current) : std::nullopt;
}

std::vector<CdSpeed> CdReader::DetectSpeeds(bool check_speeds) {
    std::vector<CdSpeed> speeds{{QStringLiteral("Default"), DefaultCdSpeed}};
    if (!check_speeds || image_)
        return speeds;
    int best = 0;
    // 1x, 2x, 3x, 4x, then in steps of 2x up to a speed no drive reaches.
    for (int times = 1; times <= 72; times += times < 4 ? 1 : 2) {
        if (!SetSpeed(times * 176))
            break;
        const std::optional<int> reported = ReportedReadSpeed();
        if (!reported)
            break;
        // A drive may settle on another speed than the one asked for. If it reports 704 for both
        // 4x and 6x, then 1408 for 8x, only 704 and 1408 are listed.
        if (*reported > best) {
            best = *reported;
            speeds.push_back(CdSpeed{QString::asprintf("%2d.00 X", *reported / 176), *reported});
        }
    }
    // The tries leave the drive at the last speed set, so it goes back to the default however the
    // loop ended.
    SetSpeed(DefaultCdSpeed);
    return speeds;
}

bool CdReader::Eject() {
    if (image_)
        return false;
    return cdio_eject_media_drive(QFile::encodeName(device_).constData()) == DRIVER_OP_SUCCESS;
}

bool CdReader::LoadTray() {
    if (image_)
        return false;
    return mmc_close_tray(handle_->cdio.get()) == DRIVER_OP_SUCCESS;
}

struct CdAudioExtractor::Handle {
    struct DriveDeleter {
        // Leaves the CdIo handle open, because the CdReader owns it.
        void operator()(cdrom_drive_t* handle) const { cdio_cddap_close_no_free_cdio(handle); }
    };
    struct ParanoiaDeleter {
        void operator()(cdrom_paranoia_t* handle) const { cdio_paranoia_free(handle); }
    };
    // Declared before paranoia so that it is destroyed after it: paranoia reads through the drive.
    std::unique_ptr<cdrom_drive_t, DriveDeleter> drive;
    std::unique_ptr<cdrom_paranoia_t, ParanoiaDeleter> paranoia;
};

CdAudioExtractor::CdAudioExtractor(CdReader& reader, Mode mode) : handle_(std::make_unique<Handle>()) {
    cdrom_drive_t* drive = cdio_cddap_identify_cdio(reader.handle_->cdio.get(), CDDA_MESSAGE_FORGETIT, nullptr);
    if (!drive)
        throw CdError("The CD cannot be read for audio: " + reader.Device().toStdString());
    // Owned from here on, so the throws below close it.
    handle_->drive.reset(drive);
    // Images and drives deliver little-endian audio; guessing it from the samples can fail
    // on quiet or synthetic audio.
    drive->bigendianp = 0;
    if (cdio_cddap_open(drive) != 0)
        throw CdError("The CD cannot be read for audio: " + reader.Device().toStdString());
    // Set again so that nothing the open decided changes the byte order.
    drive->bigendianp = 0;
    handle_->paranoia.reset(cdio_paranoia_init(drive));
    if (!handle_->paranoia)
        throw CdError("The CD cannot be read for audio: " + reader.Device().toStdString());
    // FULL without NEVERSKIP lets paranoia give up on a spot it cannot read instead of retrying it
    // without end. Burst turns the checks off, and SectorSync keeps only the overlap matching.
    int flags = PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP;
    if (mode == Mode::Burst)
        flags = PARANOIA_MODE_DISABLE;
    else if (mode == Mode::SectorSync)
        flags = PARANOIA_MODE_OVERLAP;
    cdio_paranoia_modeset(handle_->paranoia.get(), flags);
}

CdAudioExtractor::~CdAudioExtractor() = default;
CdAudioExtractor::CdAudioExtractor(CdAudioExtractor&&) noexcept = default;
CdAudioExtractor& CdAudioExtractor::operator=(CdAudioExtractor&&) noexcept = default;

// frame counts the lead-in, as CdTrack's start does, while paranoia counts from the first sector
// after it: CdLeadInFrames + 1000 seeks to sector 1000.
void CdAudioExtractor::Seek(int frame) {
    cdio_paranoia_seek(handle_->paranoia.get(), frame - CdLeadInFrames, SEEK_SET);
}

// Each call returns the next frame and moves on, with at most 20 retries; an empty span means the
// read failed. The samples lie in paranoia's own buffer, so use or copy them before the next call.
std::span<const int16_t> CdAudioExtractor::ReadFrame() {
    const int16_t* samples = cdio_paranoia_read_limited(handle_->paranoia.get(), nullptr, 20);
    if (!samples)
        return {};
    return {samples, CdFrameBytes / 2};
}
