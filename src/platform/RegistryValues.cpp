/*
 * Keeps registry-like keys in one JSON file, with no copy held in memory between calls. Each
 * lookup or change loads the file anew, builds the full key path and searches the keys one by one,
 * ignoring case; a change then writes the whole object back. Loading tells a missing file, which
 * is an empty set of keys, from one that cannot be read or parsed, and the writing calls stop at
 * the latter so that its content is not overwritten.
 */
#include "platform/RegistryValues.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

// The file is a JSON object: full key path -> {} or {"default": "value"}.
namespace {

// Outer backslashes are dropped so that one key has one path: "\Software\App\" below LocalMachine
// becomes "HKEY_LOCAL_MACHINE\Software\App". An empty key, or one of backslashes alone, names the
// root itself.
QString FullKey(RegistryRoot root, const QString& key) {
    QString trimmed = key;
    while (trimmed.startsWith('\\'))
        trimmed.remove(0, 1);
    while (trimmed.endsWith('\\'))
        trimmed.chop(1);
    const QString root_name = root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CLASSES_ROOT";
    return trimmed.isEmpty() ? root_name : root_name + "\\" + trimmed;
}

struct Loaded {
    bool ok = true;
    QString reason;
    QJsonObject keys;
};

Loaded Load(const QString& path) {
    Loaded loaded;
    QFile file(path);
    // A missing file is no error: ok stays true with no keys, which lets the first CreateKey start
    // the file.
    if (!file.exists())
        return loaded;
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.ok = false;
        loaded.reason = "Cannot read the registry values file " + path + ": " + file.errorString();
        return loaded;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        loaded.ok = false;
        loaded.reason = "The registry values file is damaged: " + path;
        return loaded;
    }
    loaded.keys = document.object();
    return loaded;
}

// The stored spelling of a key, compared ignoring case; empty when absent.
QString StoredKey(const QJsonObject& keys, const QString& full_key) {
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (it.key().compare(full_key, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return {};
}

bool ExistsIn(const QJsonObject& keys, const QString& full_key) {
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        // The added backslash makes the prefix end at a whole part: "A\B\C" proves that "A\B"
        // exists, while "A\BC" does not.
        if (it.key().compare(full_key, Qt::CaseInsensitive) == 0 ||
            it.key().startsWith(full_key + "\\", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

RegistryError Fail(RegistryError error, const QString& why, QString* reason) {
    if (reason)
        *reason = why;
    return error;
}

RegistryError Save(const QString& path, const QJsonObject& keys, QString* reason) {
    try {
        // mkpath also succeeds when the folder is already there.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return Fail(RegistryError::CannotWrite, "Cannot create the folder of " + path, reason);
        WriteFileAtomically(path, QJsonDocument(keys).toJson());
    } catch (const FileError& e) {
        return Fail(RegistryError::CannotWrite, QString::fromLocal8Bit(e.what()), reason);
    }
    return RegistryError::None;
}

}  // namespace

RegistryValues::RegistryValues(QString path) : path_(std::move(path)) {}

QString RegistryValues::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/velorand/registry.json";
}

// The load error is not looked at here or in ReadDefault: an unreadable or damaged file reads as
// one without keys.
bool RegistryValues::KeyExists(RegistryRoot root, const QString& key) const {
    return ExistsIn(Load(path_).keys, FullKey(root, key));
}

std::optional<QString> RegistryValues::ReadDefault(RegistryRoot root, const QString& key) const {
    const QJsonObject keys = Load(path_).keys;
    const QString stored = StoredKey(keys, FullKey(root, key));
    if (stored.isEmpty())
        return std::nullopt;
    const QJsonValue value = keys.value(stored).toObject().value("default");
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

RegistryError RegistryValues::WriteDefault(RegistryRoot root, const QString& key, const QString& value,
                                           QString* reason) {
    Loaded loaded = Load(path_);
    if (!loaded.ok)
        return Fail(RegistryError::CannotWrite, loaded.reason, reason);
    const QString full_key = FullKey(root, key);
    if (!ExistsIn(loaded.keys, full_key))
        return Fail(RegistryError::KeyMissing, "No such registry key: " + full_key, reason);
    QString stored = StoredKey(loaded.keys, full_key);
    if (stored.isEmpty())
        stored = full_key;  // it exists as the parent of a created key
    QJsonObject entry = loaded.keys.value(stored).toObject();
    entry.insert("default", value);
    // Inserting under the stored spelling replaces the entry. Under the caller's spelling, a key
    // that differs only in case would become a second entry, as JSON names are case-sensitive.
    loaded.keys.insert(stored, entry);
    return Save(path_, loaded.keys, reason);
}

RegistryError RegistryValues::CreateKey(RegistryRoot root, const QString& key, QString* reason) {
    Loaded loaded = Load(path_);
    if (!loaded.ok)
        return Fail(RegistryError::CannotWrite, loaded.reason, reason);
    const QString full_key = FullKey(root, key);
    // Asks for an entry of its own, not ExistsIn: a key that exists only as the parent of another
    // still gets its entry here.
    if (!StoredKey(loaded.keys, full_key).isEmpty())
        return RegistryError::None;
    loaded.keys.insert(full_key, QJsonObject());
    return Save(path_, loaded.keys, reason);
}
