// fuzz-links: velorand_wrapper
// The installer is found in a downloaded file, which may be cut or damaged anywhere: any
// bytes must give the payload between the markers, inside the file, or none.
#include "wrapper/ProgramFile.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    auto check = [&](const std::optional<std::span<const std::uint8_t>>& payload) {
        if (!payload)
            return;
        if (payload->data() < file.data() || payload->data() + payload->size() > file.data() + file.size())
            std::abort();
        // The end marker is the file's last bytes, right behind the payload.
        if (payload->data() + payload->size() + kProgramEndMarker.size() != file.data() + file.size())
            std::abort();
    };
    check(LocatePayload(file));
    for (const std::uint64_t image_end : {std::uint64_t(0), std::uint64_t(size / 2), std::uint64_t(size),
                                          std::uint64_t(size) + 1, ~std::uint64_t(0)})
        check(LocatePayload(file, image_end));
    return 0;
}
