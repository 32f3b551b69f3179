/*
 * Lists scanners and reads one picture from a scanner through SANE. Both public calls take one
 * process-wide lock and then start the library for their own duration, so a device listing on
 * another thread waits until a running scan ends. A scan opens the device, asks for colour and the
 * wanted resolution, starts, checks the layout of the frame and collects blocks until the device
 * reports the end. A stop request is looked at before the start and between blocks.
 */
#include "platform/SaneScanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Larger frames are refused: a cover never needs more (A4 at 600 dpi in colour is ~100 MB).
constexpr qsizetype kMaxFrameBytes = 512LL * 1024 * 1024;

// One lock for the whole process, because sane_init and sane_exit act on the library as a whole:
// one call's exit would close the devices another is using.
std::mutex& SaneLock() {
    static std::mutex lock;
    return lock;
}

// The library is opened on the first scanner call, not linked: the program starts without
// it and the libraries it brings.
struct SaneApi {
    // decltype takes the signatures from sane.h without referring to the functions themselves, so
    // no link dependency arises.
    decltype(&::sane_init) init = nullptr;
    decltype(&::sane_exit) exit = nullptr;
    decltype(&::sane_get_devices) get_devices = nullptr;
    decltype(&::sane_open) open = nullptr;
    decltype(&::sane_close) close = nullptr;
    decltype(&::sane_cancel) cancel = nullptr;
    decltype(&::sane_get_option_descriptor) get_option_descriptor = nullptr;
    decltype(&::sane_control_option) control_option = nullptr;
    decltype(&::sane_start) start = nullptr;
    decltype(&::sane_get_parameters) get_parameters = nullptr;
    decltype(&::sane_read) read = nullptr;
    decltype(&::sane_strstatus) strstatus = nullptr;
};

template <class Function>
bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// Null when the library or one of its calls is missing. Under SaneLock.
const SaneApi* Sane() {
    // The result is kept for the life of the process, null too: a library that failed to load is
    // not tried again. After success it is never unloaded, so the pointers stay valid.
    static const std::unique_ptr<SaneApi> api = []() -> std::unique_ptr<SaneApi> {
        // Global, as a linked library is: the backends it loads see it the same way.
        void* library = ::dlopen("libsane.so.1", RTLD_NOW | RTLD_GLOBAL);
        if (!library)
            return nullptr;
        auto calls = std::make_unique<SaneApi>();
        if (!Resolve(library, "sane_init", calls->init) || !Resolve(library, "sane_exit", calls->exit) ||
            !Resolve(library, "sane_get_devices", calls->get_devices) || !Resolve(library, "sane_open", calls->open) ||
            !Resolve(library, "sane_close", calls->close) || !Resolve(library, "sane_cancel", calls->cancel) ||
            !Resolve(library, "sane_get_option_descriptor", calls->get_option_descriptor) ||
            !Resolve(library, "sane_control_option", calls->control_option) ||
            !Resolve(library, "sane_start", calls->start) ||
            !Resolve(library, "sane_get_parameters", calls->get_parameters) ||
            !Resolve(library, "sane_read", calls->read) || !Resolve(library, "sane_strstatus", calls->strstatus)) {
            ::dlclose(library);
            return nullptr;
        }
        return calls;
    }();
    return api.get();
}

// sane_init for the life of one call, sane_exit after.
class SaneLibrary {
public:
    SaneLibrary() : api_(Sane()) { ok_ = api_ && api_->init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    // Exits only after a successful init, and needs SaneLock still held, so the lock guard must be
    // declared before this object.
    ~SaneLibrary() {
        if (ok_)
            api_->exit();
    }
    SaneLibrary(const SaneLibrary&) = delete;
    SaneLibrary& operator=(const SaneLibrary&) = delete;
    bool Ok() const { return ok_; }
    // Only when Ok.
    const SaneApi& Api() const { return *api_; }

private:
    const SaneApi* api_;
    bool ok_ = false;
};

// Cancel comes before close to end a scan that may still be running, such as after a stop request
// or a read error. SANE also expects it after a scan that ran to its end.
struct HandleCloser {
    const SaneApi* api;
    void operator()(void* handle) const {
        api->cancel(handle);
        api->close(handle);
    }
};
using DeviceHandle = std::unique_ptr<void, HandleCloser>;

QString StatusText(const SaneApi& sane, SANE_Status status) { return QString::fromLocal8Bit(sane.strstatus(status)); }

// The option of that name, -1 when the device has none.
SANE_Int FindOption(const SaneApi& sane, SANE_Handle handle, const char* name, const SANE_Option_Descriptor** found) {
    // Starts at 1 because option 0 holds the number of options; a null descriptor marks the end of
    // the list.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane.get_option_descriptor(handle, i);
        if (!option)
            return -1;
        // An option that is read-only or inactive at the moment is passed over, so callers get an
        // index they may set.
        if (option->name && std::strcmp(option->name, name) == 0 && SANE_OPTION_IS_SETTABLE(option->cap) &&
            SANE_OPTION_IS_ACTIVE(option->cap)) {
            *found = option;
            return i;
        }
    }
}

// Settings the device refuses are left as they are: the scan goes on with its own.
void SetResolution(const SaneApi& sane, SANE_Handle handle, int dpi) {
    const SANE_Option_Descriptor* option = nullptr;
    const SANE_Int index = FindOption(sane, handle, SANE_NAME_SCAN_RESOLUTION, &option);
    if (index < 0 || option->size < static_cast<SANE_Int>(sizeof(SANE_Word)))
        return;
    // Fixed-point options carry 16 fraction bits, so 300 dpi is sent as 300 * 65536 = 19660800,
    // while integer options take 300 as it is.
    SANE_Word value = 0;
    if (option->type == SANE_TYPE_INT)
        value = dpi;
    else if (option->type == SANE_TYPE_FIXED)
        value = SANE_FIX(dpi);
    else
        return;
    sane.control_option(handle, index, SANE_ACTION_SET_VALUE, &value, nullptr);
}

void SetColorMode(const SaneApi& sane, SANE_Handle handle) {
    const SANE_Option_Descriptor* option = nullptr;
    const SANE_Int index = FindOption(sane, handle, SANE_NAME_SCAN_MODE, &option);
    if (index < 0 || option->type != SANE_TYPE_STRING || option->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return;
    for (const SANE_String_Const* mode = option->constraint.string_list; *mode; ++mode)
        if (std::strcmp(*mode, SANE_VALUE_SCAN_MODE_COLOR) == 0) {
            // The backend may read as many bytes as the option's size, so the buffer is at least
            // that long. It is zero-filled and the copy stops one byte short, which keeps the
            // string terminated.
            QByteArray value(std::max<int>(option->size, 8), '\0');
            std::memcpy(value.data(), *mode, std::min<size_t>(std::strlen(*mode), size_t(value.size() - 1)));
            sane.control_option(handle, index, SANE_ACTION_SET_VALUE, value.data(), nullptr);
            return;
        }
}

}  // namespace

namespace sane_scanner {

QStringList Devices() {
    const std::lock_guard guard(SaneLock());
    SaneLibrary library;
    QStringList names;
    if (!library.Ok())
        return names;
    const SANE_Device** devices = nullptr;
    if (library.Api().get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || !devices)
        return names;
    // The list ends with a null pointer and belongs to the library, so the names are copied before
    // sane_exit runs.
    for (const SANE_Device** device = devices; *device; ++device)
        if ((*device)->name)
            names << QString::fromLocal8Bit((*device)->name);
    return names;
}

ScanOutcome Scan(const QString& device, int dpi, std::stop_token stop) {
    const std::lock_guard guard(SaneLock());
    ScanOutcome outcome;
    SaneLibrary library;
    if (!library.Ok()) {
        outcome.error = QStringLiteral("The scanner library cannot start");
        return outcome;
    }
    const SaneApi& sane = library.Api();
    SANE_Handle raw = nullptr;
    const QByteArray name = device.toLocal8Bit();
    if (const SANE_Status status = sane.open(name.constData(), &raw); status != SANE_STATUS_GOOD || !raw) {
        outcome.error = QStringLiteral("Cannot open scanner %1: %2").arg(device, StatusText(sane, status));
        return outcome;
    }
    // Declared after library, so it is destroyed first: the device closes before sane_exit, and
    // the lock goes last.
    const DeviceHandle handle(raw, HandleCloser{&sane});
    SetColorMode(sane, raw);
    SetResolution(sane, raw, dpi);
    if (stop.stop_requested()) {
        outcome.cancelled = true;
        return outcome;
    }
    if (const SANE_Status status = sane.start(raw); status != SANE_STATUS_GOOD) {
        outcome.cancelled = status == SANE_STATUS_CANCELLED;
        if (!outcome.cancelled)
            outcome.error = QStringLiteral("Cannot start scanning: ") + StatusText(sane, status);
        return outcome;
    }
    // Asked for after the start, since SANE only promises an estimate before it.
    SANE_Parameters parameters{};
    if (const SANE_Status status = sane.get_parameters(raw, &parameters); status != SANE_STATUS_GOOD) {
        outcome.error = QStringLiteral("Cannot read the scan parameters: ") + StatusText(sane, status);
        return outcome;
    }
    // Gray and single-pass RGB are accepted; the separate red, green and blue frames of three-pass
    // scanners are refused. A line must also hold all its pixels: 2480 pixels in 8-bit colour need
    // 2480 * 8 * 3 = 59520 bits, so at least 7440 bytes.
    const bool color = parameters.format == SANE_FRAME_RGB;
    if ((parameters.format != SANE_FRAME_GRAY && !color) ||
        (parameters.depth != 1 && parameters.depth != 8 && parameters.depth != 16) || parameters.pixels_per_line <= 0 ||
        parameters.bytes_per_line <= 0 ||
        qint64{parameters.bytes_per_line} * 8 < qint64{parameters.pixels_per_line} * parameters.depth * (color ? 3 : 1)) {
        outcome.error = QStringLiteral("The scanner delivers a picture format that cannot be read");
        return outcome;
    }
    ScanFrame& frame = outcome.frame;
    frame.width = parameters.pixels_per_line;
    frame.depth = parameters.depth;
    frame.color = color;
    frame.bytes_per_line = parameters.bytes_per_line;
    // Only saves reallocations. SANE gives -1 lines when the height is not known ahead, and then
    // the buffer grows as blocks arrive.
    if (parameters.lines > 0 && qint64{parameters.lines} * parameters.bytes_per_line <= kMaxFrameBytes)
        frame.data.reserve(qsizetype{parameters.lines} * parameters.bytes_per_line);
    QByteArray block(64 * 1024, '\0');
    for (;;) {
        // Seen only between reads, so a stop takes effect once the current read returns. The
        // partial picture is dropped.
        if (stop.stop_requested()) {
            outcome.cancelled = true;
            frame = {};
            return outcome;
        }
        SANE_Int length = 0;
        const SANE_Status status = sane.read(raw, reinterpret_cast<SANE_Byte*>(block.data()),
                                             static_cast<SANE_Int>(block.size()), &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD) {
            outcome.cancelled = status == SANE_STATUS_CANCELLED;
            if (!outcome.cancelled)
                outcome.error = QStringLiteral("Scanning failed: ") + StatusText(sane, status);
            frame = {};
            return outcome;
        }
        // Checked before the append, so the data never passes the limit even when the device
        // announced no height or sends more than it announced.
        if (length < 0 || length > block.size() || frame.data.size() + length > kMaxFrameBytes) {
            outcome.error = QStringLiteral("The scanned picture is too large");
            frame = {};
            return outcome;
        }
        frame.data.append(block.constData(), length);
    }
    // Height counts the whole lines received, not those announced. With 7440 bytes a line, 74405
    // bytes give 10 lines and the last 5 bytes are cut off. The size limit keeps the quotient
    // within int.
    frame.height = static_cast<int>(frame.data.size() / frame.bytes_per_line);
    frame.data.truncate(qsizetype{frame.height} * frame.bytes_per_line);
    // Less than one whole line counts as a failure, even though the device reported a normal end.
    if (frame.height == 0)
        outcome.error = QStringLiteral("The scanner delivered no picture");
    return outcome;
}

}  // namespace sane_scanner
