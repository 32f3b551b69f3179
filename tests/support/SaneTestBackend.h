#pragma once
// Points the scanner library of this test process at its "test" backend only (two
// devices, "test:0" and "test:1", 80 x 100 mm of solid black), so no real scanner is
// probed. Call before the first scanner call of the process; later calls do nothing.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

inline void UseSaneTestBackend() {
    static QTemporaryDir folder;
    static bool done = false;
    if (done)
        return;
    done = true;
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    };
    write(folder.filePath("dll.conf"), "test\n");
    write(folder.filePath("test.conf"),
          "number_of_devices 2\nmode Gray\ndepth 8\nhand-scanner false\nthree-pass false\n"
          "resolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\nresolution 50.0\n"
          "test-picture \"Solid black\"\nread-limit false\nread-delay false\nfuzzy-parameters false\n"
          "ppl-loss 0\nnon-blocking false\nselect-fd false\nenable-test-options false\n"
          "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n");
    qputenv("SANE_CONFIG_DIR", folder.path().toLocal8Bit());
    // The test backend now and then loses a 64 KB read buffer when a scan ends,
    // and the scanner library unloads it at once. Held loaded here, its frames
    // can be named, so the leak check's list of system libraries covers it.
    for (const char* place : {"/usr/lib/x86_64-linux-gnu/sane/", "/usr/lib/aarch64-linux-gnu/sane/",
                              "/usr/lib64/sane/", "/usr/lib/sane/"}) {
        if (::dlopen((QByteArray(place) + "libsane-test.so.1").constData(), RTLD_NOW | RTLD_GLOBAL))
            break;
    }
}
