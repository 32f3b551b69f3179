#pragma once
// The encoder's arguments from the encoder page's choices: the parameter string the
// page shows and the argument vector the encoder is started with (never a shell line).
// Widget-free.
#include <QString>
#include <QStringList>

enum class BitRateType { CBR, ABR, VBR };

struct LameChoice {
    bool use_presets = false;
    QString preset;         // the preset list's text
    QString quality_entry;  // the quality list's entry at the slider ("-h", "-V 4", ...)
    QChar mode = u'j';      // the mode letter
    BitRateType type = BitRateType::CBR;
    int bit_rate = 128;
};

// The parameter string, beginning with a blank (" -m j -h -b 128").
QString MakeLAMEParms(const LameChoice& choice);

// Joint stereo below 160 kbps, or for VBR with a "-V" quality above 4.
bool ChooseJointStereo(const LameChoice& choice);

// The encoder's arguments for a work file name ("Temp.wav"): the name, the name
// ending in "mp3", then the parameter string's words.
QStringList LameArguments(const QString& work_file_name, const QString& parms);
