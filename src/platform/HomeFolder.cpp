/*
 * Takes the home folder from HOME or, when that is not absolute, from the password entry of the
 * effective user, and strips trailing slashes.
 */
#include "platform/HomeFolder.h"

#include <pwd.h>
#include <unistd.h>

QString UserHomeFolder() {
    QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    if (!home.startsWith(u'/')) {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        home = ::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir
                   ? QString::fromLocal8Bit(found->pw_dir)
                   : QString();
    }
    if (!home.startsWith(u'/'))
        return {};
    // The size test keeps "/" itself from becoming empty.
    while (home.size() > 1 && home.endsWith(u'/'))
        home.chop(1);
    return home;
}
