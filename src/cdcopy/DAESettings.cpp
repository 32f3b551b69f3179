/*
 * Moves the window's settings between the struct and one section of the settings file. Read starts
 * from a default-constructed struct and Write puts the same keys back, so a new setting needs a
 * member, a line in Read and a line in Write. Drive types are the exception: they are numbered
 * keys, one for each drive.
 */
#include "cdcopy/DAESettings.h"

#include "platform/IniFile.h"

namespace {

// Built during static initialisation, so Read and Write should not be called from another file's
// static initialisers.
const QString kSection = QString::fromLatin1(DAESection);

}  // namespace

DAESettings DAESettings::Read(const IniFile& ini, int drive_count) {
    DAESettings s;
    // Each call below passes the member's own initial value as the fallback, so the defaults are
    // kept in one place, the struct. Numbers are taken as stored, without a range check, so check
    // them before using one as an index.
    const auto integer = [&](const char* key, int value) { return ini.ReadInteger(kSection, key, value); };
    const auto flag = [&](const char* key, bool value) { return ini.ReadBool(kSection, key, value); };
    s.DeviceID = integer("DeviceID", s.DeviceID);
    s.BlockCount = integer("BlockCount", s.BlockCount);
    s.IgnoreSpeed = flag("IgnoreSpeed", s.IgnoreSpeed);
    s.UseCDText = flag("UseCDText", s.UseCDText);
    s.TargetLocation = ini.ReadString(kSection, "TargetLocation", s.TargetLocation);
    s.CopyMode = integer("CopyMode", s.CopyMode);
    s.BitRate = integer("BitRate", s.BitRate);
    s.CbrAbrVbr = integer("CbrAbrVbr", s.CbrAbrVbr);
    s.Pause = flag("Pause", s.Pause);
    s.HideLAME = flag("HideLAME", s.HideLAME);
    s.EjectCD = flag("EjectCD", s.EjectCD);
    s.Quality = integer("Quality", s.Quality);
    s.Preset = integer("Preset", s.Preset);
    s.UsePreset = flag("UsePreset", s.UsePreset);
    s.EnableMP3 = flag("EnableMP3", s.EnableMP3);
    s.Mode = integer("Mode", s.Mode);
    // A drive without a stored key gets 0, the index of "AutoDetect". With two drives the keys are
    // DeviceType0 and DeviceType1.
    for (int n = 0; n < drive_count; ++n)
        s.DeviceTypes.push_back(ini.ReadInteger(kSection, QStringLiteral("DeviceType%1").arg(n), 0));
    return s;
}

void DAESettings::Write(IniFile& ini) const {
    // The writes are grouped and finished by Commit at the end; a new key has to be written before
    // that call.
    IniFile::Batch batch(ini);
    ini.WriteInteger(kSection, "DeviceID", DeviceID);
    ini.WriteBool(kSection, "IgnoreSpeed", IgnoreSpeed);
    ini.WriteInteger(kSection, "BlockCount", BlockCount);
    ini.WriteInteger(kSection, "CopyMode", CopyMode);
    ini.WriteBool(kSection, "UseCDText", UseCDText);
    ini.WriteInteger(kSection, "BitRate", BitRate);
    ini.WriteInteger(kSection, "CbrAbrVbr", CbrAbrVbr);
    ini.WriteInteger(kSection, "Quality", Quality);
    ini.WriteInteger(kSection, "Preset", Preset);
    ini.WriteInteger(kSection, "Mode", Mode);
    ini.WriteString(kSection, "TargetLocation", TargetLocation);
    ini.WriteBool(kSection, "EnableMP3", EnableMP3);
    ini.WriteBool(kSection, "UsePreset", UsePreset);
    ini.WriteBool(kSection, "Pause", Pause);
    ini.WriteBool(kSection, "HideLAME", HideLAME);
    ini.WriteBool(kSection, "EjectCD", EjectCD);
    // Only as many keys are written as the vector holds, so keys for higher drive numbers are not
    // touched here.
    for (size_t n = 0; n < DeviceTypes.size(); ++n)
        ini.WriteInteger(kSection, QStringLiteral("DeviceType%1").arg(n), DeviceTypes[n]);
    batch.Commit();
}

const std::vector<QString>& CdDriveTypeNames() {
    // The position is the number stored in DeviceType<n>. Inserting or reordering names would
    // change the meaning of stored settings, so add new ones at the end.
    static const std::vector<QString> names{
        "AutoDetect", "ATAPI",   "CYBER",  "DEC",     "GRUNDIG", "HITACHI", "HP",      "IBM",      "IMS",
        "KODAK",      "MATSHITA", "MITSUMI", "MP",     "MS",      "NEC",     "PANASONIC", "PHILIPS", "PIONEER",
        "PLASMON",    "PLEXTOR", "RICOH",  "SONY",    "TOSHIBA", "TEAC",    "YAMAHA"};
    return names;
}
