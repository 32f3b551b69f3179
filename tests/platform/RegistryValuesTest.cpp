/*
 * Checks a registry kept in a JSON file: a key has to be created before its default value can be
 * written, names are matched without regard to case, and values outlive the object that wrote
 * them. The tests therefore go from refused write to CreateKey to WriteDefault, and often open a
 * second RegistryValues on the same path to see what really reached the file. A file that cannot
 * be used reads as an empty registry, while an attempt to change it returns an error with a
 * reason.
 */
#include "platform/RegistryValues.h"
#include "support/ScratchDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString kAudioCd = "SOFTWARE\\Classes\\AudioCD\\Shell";

TEST(RegistryValuesTest, AKeyExistsOnlyWhereSomethingCreatedIt) {
    ScratchDir dir;
    RegistryValues registry(dir.file("config/registry.json"));
    EXPECT_FALSE(registry.KeyExists(RegistryRoot::LocalMachine, kAudioCd));
    QString reason;
    EXPECT_EQ(registry.WriteDefault(RegistryRoot::LocalMachine, kAudioCd, "play", &reason), RegistryError::KeyMissing);
    EXPECT_TRUE(reason.contains("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\AudioCD\\Shell")) << reason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(registry.path())) << "a refused write leaves no file";

    ASSERT_EQ(registry.CreateKey(RegistryRoot::LocalMachine, kAudioCd), RegistryError::None);
    struct Case {
        RegistryRoot root;
        const char* key;
        bool exists;
    };
    // Creating the deep key also made its parents, so SOFTWARE\Classes exists. Matching goes by
    // whole names, so SOFTWARE\Class does not, and backslashes at either end are ignored.
    // ClassesRoot is a tree of its own here, not a view of SOFTWARE\Classes under LocalMachine.
    const Case cases[] = {
        {RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\AudioCD\\Shell", true},
        {RegistryRoot::LocalMachine, "software\\classes\\audiocd\\SHELL", true},
        {RegistryRoot::LocalMachine, "SOFTWARE\\Classes", true},
        {RegistryRoot::LocalMachine, "\\SOFTWARE\\", true},
        {RegistryRoot::LocalMachine, "SOFTWARE\\Class", false},
        {RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\AudioCD\\Shell\\play", false},
        {RegistryRoot::ClassesRoot, "AudioCD\\Shell", false},
        {RegistryRoot::ClassesRoot, "SOFTWARE\\Classes\\AudioCD\\Shell", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(registry.KeyExists(c.root, c.key), c.exists);
    }
}

TEST(RegistryValuesTest, DefaultValuesAreKeptInTheFile) {
    ScratchDir dir;
    const QString path = dir.file("registry.json");
    {
        RegistryValues registry(path);
        ASSERT_EQ(registry.CreateKey(RegistryRoot::LocalMachine, kAudioCd), RegistryError::None);
        ASSERT_EQ(registry.CreateKey(RegistryRoot::ClassesRoot, "AudioCD\\Shell"), RegistryError::None);
        // A key that was created but never written has no default value, which differs from the
        // empty string written below.
        EXPECT_EQ(registry.ReadDefault(RegistryRoot::ClassesRoot, "AudioCD\\Shell"), std::nullopt);
    }
    for (const QString& value : {QString("play"), QString(), QString("lecture \u00e9\u266a")}) {
        SCOPED_TRACE(value.toStdString());
        // The writer is a temporary and the reader a new object, so the value can only have passed
        // through the file.
        ASSERT_EQ(RegistryValues(path).WriteDefault(RegistryRoot::ClassesRoot, "audiocd\\shell", value),
                  RegistryError::None);
        const RegistryValues reread(path);
        EXPECT_EQ(reread.ReadDefault(RegistryRoot::ClassesRoot, "AudioCD\\Shell"), value);
        EXPECT_EQ(reread.ReadDefault(RegistryRoot::LocalMachine, kAudioCd), std::nullopt);
    }
    // Creating an existing key again keeps its value; a parent takes a value of its own.
    RegistryValues registry(path);
    ASSERT_EQ(registry.CreateKey(RegistryRoot::ClassesRoot, "AUDIOCD\\SHELL"), RegistryError::None);
    EXPECT_EQ(registry.ReadDefault(RegistryRoot::ClassesRoot, "AudioCD\\Shell"), QString("lecture \u00e9\u266a"));
    // AudioCD was never created by name; it exists as the parent of AudioCD\Shell, and that is
    // enough for a write.
    ASSERT_EQ(registry.WriteDefault(RegistryRoot::ClassesRoot, "AudioCD", "parent"), RegistryError::None);
    EXPECT_EQ(registry.ReadDefault(RegistryRoot::ClassesRoot, "AudioCD"), QString("parent"));
    EXPECT_EQ(registry.ReadDefault(RegistryRoot::ClassesRoot, "AudioCD\\Shell"), QString("lecture \u00e9\u266a"));
}

TEST(RegistryValuesTest, AFileThatCannotBeUsedIsReportedAndLeftAsItWas) {
    ScratchDir dir;
    // Both opening braces lack their closing ones, so this is not valid JSON.
    const QByteArray damaged = "{\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\": {\"default\": \"x\"";
    struct Case {
        const char* name;
        QString path;
        const char* reason;
    };
    const Case cases[] = {
        {"damaged file", dir.write("damaged.json", damaged), "damaged"},
        {"folder is a file", dir.write("plain", "text") + "/registry.json", "Cannot create the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryValues registry(c.path);
        // Reading gives no error, only "not there"; the trouble with the file comes to light in
        // CreateKey below.
        EXPECT_FALSE(registry.KeyExists(RegistryRoot::LocalMachine, "SOFTWARE"));
        EXPECT_EQ(registry.ReadDefault(RegistryRoot::LocalMachine, "SOFTWARE"), std::nullopt);
        QString reason;
        EXPECT_EQ(registry.CreateKey(RegistryRoot::LocalMachine, kAudioCd, &reason), RegistryError::CannotWrite);
        EXPECT_TRUE(reason.contains(c.reason)) << reason.toStdString();
    }
    // A failed CreateKey must not replace the damaged text with a new, empty registry.
    EXPECT_EQ(dir.read("damaged.json"), damaged);
}

}  // namespace
