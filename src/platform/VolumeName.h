#pragma once
// Volume names: what the library stores as a record's volume (field 36) and
// compares to find a volume again, whatever mount point it turns up under.
#include "platform/DriveTable.h"

#include <QString>

// The name of a drive whose volume cannot be read: nothing mounted there, or not ready.
inline constexpr char NotReadyVolume[] = "NR";

// A serial as 8 upper-case hex digits with "-" between the fourth and fifth: "1A2B-3C4D".
QString VolumeSerialText(quint32 serial);

// What earlier runs stored for every volume without a label or serial (RAM disks, most
// network shares, the root of a container): records holding it name no volume of their own.
inline constexpr char UnidentifiedVolume[] = "0000-0000";

// A ready drive whose file system gives neither a label nor a serial.
bool HasNoVolumeId(const DriveInfo& drive);

// The volume name of a drive as found at mount_point (the "drive letter" the caller
// gave): the label, trimmed, upper-cased when every letter of mount_point is upper
// case and lower-cased when every letter is lower case (a mount point with mixed or
// no letters leaves the label as the file system has it); when the label is empty,
// the serial text. A drive with neither is told apart by its file system type and
// mount point, as found: "tmpfs:/mnt/ram" (control characters as blanks, so the name
// stays one record field). NotReadyVolume for a drive that is not ready.
QString VolumeNameOf(const DriveInfo& drive, const QString& mount_point);

// The volume name of the drive mounted exactly at mount_point in the current drive
// table; NotReadyVolume when nothing is mounted there or it is not ready.
// Never throws; any thread.
QString GetVolumeName(const QString& mount_point);
