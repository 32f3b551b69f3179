#pragma once
// The download wrapper: the program's own file is its image, then
// "ProgramStartMarker", the installer and "ProgramEndMarker" as its last
// bytes. The wrapper copies the installer out and starts it.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

inline constexpr std::string_view kProgramStartMarker = "ProgramStartMarker";
inline constexpr std::string_view kProgramEndMarker = "ProgramEndMarker";
inline constexpr std::string_view kInstallerName = "YouMayDeleteMe.exe";

// Exit codes of velinstall.
inline constexpr int kExitStarted = 0;
inline constexpr int kExitDamagedDownload = 1;
inline constexpr int kExitFailed = 2;

// The installer's bytes: behind the first start marker that begins at or
// after image_end, up to the end marker, which must be the file's last
// bytes. Empty when either marker is missing (a damaged download).
std::optional<std::span<const std::uint8_t>> LocatePayload(std::span<const std::uint8_t> file, std::uint64_t image_end);

// The same for a whole program file, whose image end is that of its ELF image.
std::optional<std::span<const std::uint8_t>> LocatePayload(std::span<const std::uint8_t> file);

// $TMPDIR when set and not empty, else /tmp.
std::string GetTempFolder();

// Writes the installer as kInstallerName, mode 0700, into a new folder of
// its own (mode 0700) inside temp_folder, and returns the file's path.
// The file is created exclusively, so nothing planted there is used.
// Throws std::system_error; then no file is left behind.
std::string ExtractInstaller(std::span<const std::uint8_t> payload, const std::string& temp_folder);

// Starts the program with only its own path as argument and does not wait
// for it. Throws std::system_error when it cannot be started.
void StartInstaller(const std::string& path);

// The damaged-download message, one line per line.
std::string CorruptDownloadMessage();
void ShowCorruptDownloadMessage(std::ostream& out);

// The whole run: checks the program file at self_path, extracts the
// installer into temp_folder and starts it. Messages go to err. Returns one
// of the exit codes above.
int CheckProgramFile(const std::string& self_path, const std::string& temp_folder, std::ostream& err);
