// The designed font families draw with one installed stand-in each, or with the desktop's
// default family of their kind when none of their stand-ins is installed.
#include "platform/FontSubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

QString SubstituteOf(const QList<FontSubstitute>& chosen, const QString& family) {
    for (const FontSubstitute& each : chosen)
        if (each.family == family)
            return each.substitute;
    return QStringLiteral("(not chosen)");
}

TEST(FontSubstitutesTest, EachDesignedFamilyTakesItsFirstInstalledStandInOrTheDesktopsDefaultOfItsKind) {
    const struct {
        const char* name;
        QStringList installed;
        const char* arial;
        const char* arial_narrow;
        const char* verdana;
        const char* ms_sans_serif;
        const char* times;
    } cases[] = {
        {"every stand-in",
         {"DejaVu Sans", "Liberation Sans", "Liberation Sans Narrow", "Liberation Serif"},
         "Liberation Sans", "Liberation Sans Narrow", "DejaVu Sans", "Liberation Sans", "Liberation Serif"},
        {"names in another case", {"liberation sans", "DEJAVU SANS"}, "Liberation Sans", "Liberation Sans",
         "DejaVu Sans", "Liberation Sans", "Desk Serif"},
        {"DejaVu only", {"DejaVu Sans", "DejaVu Serif"}, "DejaVu Sans", "DejaVu Sans", "DejaVu Sans",
         "DejaVu Sans", "DejaVu Serif"},
        {"Liberation only", {"Liberation Sans", "Liberation Serif", "Liberation Mono"}, "Liberation Sans",
         "Liberation Sans", "Liberation Sans", "Liberation Sans", "Liberation Serif"},
        {"none of them", {"Nimbus Sans", "Nimbus Roman"}, "Desk Sans", "Desk Sans", "Desk Sans", "Desk Sans",
         "Desk Serif"},
        {"no fonts at all", {}, "Desk Sans", "Desk Sans", "Desk Sans", "Desk Sans", "Desk Serif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<FontSubstitute> chosen = ChooseFontSubstitutes(c.installed, "Desk Sans", "Desk Serif");
        EXPECT_EQ(SubstituteOf(chosen, "Arial"), c.arial);
        EXPECT_EQ(SubstituteOf(chosen, "Arial Narrow"), c.arial_narrow);
        EXPECT_EQ(SubstituteOf(chosen, "Verdana"), c.verdana);
        EXPECT_EQ(SubstituteOf(chosen, "MS Sans Serif"), c.ms_sans_serif);
        EXPECT_EQ(SubstituteOf(chosen, "Times New Roman"), c.times);
    }
}

// On this desktop's fonts: a font asking for a designed family draws with the chosen
// substitute, an installed family, whatever the desktop's own matching would pick; a
// second install replaces the first instead of adding to it.
TEST(FontSubstitutesTest, InstalledSubstitutesDrawTheDesignedFamilies) {
    InstallFontSubstitutes();
    const QList<FontSubstitute> chosen = InstallFontSubstitutes();
    ASSERT_FALSE(chosen.isEmpty());
    const QStringList installed = QFontDatabase::families();
    for (const FontSubstitute& each : chosen) {
        SCOPED_TRACE(each.family.toStdString());
        // Qt keeps the substitutes in lower case.
        EXPECT_EQ(QFont::substitutes(each.family).join(u',').toStdString(), each.substitute.toLower().toStdString());
        EXPECT_TRUE(installed.contains(each.substitute)) << each.substitute.toStdString();
        // A desktop that has the designed family itself draws with it.
        if (!installed.contains(each.family, Qt::CaseInsensitive)) {
            EXPECT_EQ(QFontInfo(QFont(each.family)).family(), each.substitute);
        }
    }
}

}  // namespace
