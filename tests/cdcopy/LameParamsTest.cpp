// The encoder's parameter string and argument vector from the page's choices.
#include "cdcopy/LameParams.h"
#include "library/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Each part brings its own leading space, in the order mode, quality entry, bit rate. An entry
// with "--" drops the mode and the rate, and with the preset flag set the preset text replaces all
// three, "-h" included.
TEST(LameParamsTest, ParameterStringByChoice) {
    const struct {
        const char* name;
        LameChoice choice;
        const char* parms;
    } cases[] = {
        {"cbr", {false, "", "-h", u'j', BitRateType::CBR, 128}, " -m j -h -b 128"},
        {"abr", {false, "", "-h", u's', BitRateType::ABR, 192}, " -m s -h --abr 192"},
        {"vbr: -b is the lowest rate", {false, "", "-V 4", u'j', BitRateType::VBR, 128}, " -m j -V 4 -b 128"},
        {"an entry with -- stands alone", {false, "", "--alt-preset standard", u'j', BitRateType::CBR, 128},
         " --alt-preset standard"},
        {"presets", {true, "--preset extreme", "-h", u'j', BitRateType::CBR, 128}, " --preset extreme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeLAMEParms(c.choice), c.parms);
    }
}

// For CBR the rate decides: 128 is joint, 160 no longer is. For VBR the number after -V decides: 5
// is joint, 4 is not, and a missing or unreadable number counts as not joint. ABR is not joint
// here even with -V 9.
TEST(LameParamsTest, JointStereoBelow160OrForLowVbrQuality) {
    const struct {
        BitRateType type;
        int bit_rate;
        const char* entry;
        bool joint;
    } cases[] = {{BitRateType::CBR, 128, "-h", true},    {BitRateType::CBR, 160, "-h", false},
                 {BitRateType::VBR, 192, "-V 5", true},  {BitRateType::VBR, 192, "-V 4", false},
                 {BitRateType::VBR, 192, "-V x", false}, {BitRateType::VBR, 192, "-V", false},
                 {BitRateType::ABR, 192, "-V 9", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.bit_rate));
        LameChoice choice;
        choice.type = c.type;
        choice.bit_rate = c.bit_rate;
        choice.quality_entry = c.entry;
        EXPECT_EQ(ChooseJointStereo(choice), c.joint);
    }
}

TEST(LameParamsTest, ArgumentVectorKeepsEachWordApart) {
    // The output name is the input name with its ending changed to .mp3, placed second, before the
    // options.
    EXPECT_EQ(LameArguments("Temp.wav", " -m j -V 4 -b 128"),
              (QStringList{"Temp.wav", "Temp.mp3", "-m", "j", "-V", "4", "-b", "128"}));
    // The leading and the doubled space must not yield empty arguments.
    EXPECT_EQ(LameArguments("Temp.wav", " --preset  standard"), (QStringList{"Temp.wav", "Temp.mp3", "--preset", "standard"}));
}

}  // namespace
