#pragma once
// Registry values: a small per-user file of keys, each with an optional default value.
// A key exists only where something created it (CreateKey); nothing on this system
// creates one by itself, so a program that writes only to existing keys writes nothing
// until a user or a test makes the key.
#include <QString>
#include <optional>

enum class RegistryRoot { LocalMachine, ClassesRoot };

enum class RegistryError {
    None = 0,
    KeyMissing,   // the key was never created
    CannotWrite,  // the values file could not be read whole or written; see the reason
};

class RegistryValues {
public:
    // Works on the file at path (DefaultPath() for the program). The file is read on every
    // call and replaced whole on every change (written beside and renamed), so a crash never
    // leaves half a file. User-interface thread; nothing here throws.
    explicit RegistryValues(QString path);

    // "$XDG_CONFIG_HOME/velorand/registry.json" (or the desktop's config folder).
    static QString DefaultPath();

    // Key paths are below a root, parts separated by '\'; they compare ignoring case. A key
    // exists when it or a key below it was created.
    bool KeyExists(RegistryRoot root, const QString& key) const;

    // The key's default value; nullopt when the key does not exist or has none.
    std::optional<QString> ReadDefault(RegistryRoot root, const QString& key) const;

    // Sets the default value of an existing key; never creates one. On failure returns the
    // error, puts a reason into *reason when given, and leaves the file as it was.
    RegistryError WriteDefault(RegistryRoot root, const QString& key, const QString& value,
                               QString* reason = nullptr);

    // Creates the key (with no default value) when it is missing; an existing key keeps
    // its value. Errors as WriteDefault.
    RegistryError CreateKey(RegistryRoot root, const QString& key, QString* reason = nullptr);

    const QString& path() const { return path_; }

private:
    QString path_;
};
