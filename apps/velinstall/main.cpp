// velinstall: the downloaded file. It copies the installer appended behind
// its own image into a private temporary folder and starts it.
#include <iostream>

#include "wrapper/ProgramFile.h"

int main() {
    return CheckProgramFile("/proc/self/exe", GetTempFolder(), std::cerr);
}
