#pragma once
// An ini file with the rules of Windows profile files: "[Section]" lines, "key=value" lines.
// Section and key names ignore case (ASCII and Unicode simple folding, never the locale).
// A value is the raw text after the first "=" with surrounding blanks trimmed.
// The file is read with DecodeText (so an old Windows-1252 file still reads) and every
// change is written to the file at once (UTF-8, CR LF, atomically), or once for a whole
// Batch of changes, keeping every other line as it was: comments (";" lines), blank lines, unknown keys, order and spelling.
// A new key goes after the last key of its section, a new section at the end of the file.
// Only the first section of a name counts when a name appears twice, and only the first
// key of a name within it. Lines that are neither a header nor a key are kept and ignored.
// A missing file reads as empty; the first write creates it.
// The object notices when another writer replaced the file and reads it again.
// Not thread-safe: use one object from one thread.
#include <QString>
#include <QStringList>

#include <sys/types.h>

class IniFile {
public:
    explicit IniFile(const QString& path);

    const QString& FileName() const { return path_; }

    // Reads never throw: a file that cannot be read reads as empty.
    QString ReadString(const QString& section, const QString& key, const QString& default_value) const;
    // Decimal with an optional leading "-", within the range of int; anything else
    // (missing, empty, "+1", "0x10", "12ab", too large) gives default_value.
    int ReadInteger(const QString& section, const QString& key, int default_value) const;
    // Any integer but 0 is true; a value ReadInteger would not take gives default_value.
    bool ReadBool(const QString& section, const QString& key, bool default_value) const;

    bool SectionExists(const QString& section) const;  // a header of that name is present
    bool ValueExists(const QString& section, const QString& key) const;
    // The key names of the section in file order, spelled as in the file.
    QStringList ReadSection(const QString& section) const;
    // "key=value" for each key of the section in file order (the value trimmed).
    QStringList ReadSectionValues(const QString& section) const;
    // Each section name once (first spelling), in file order.
    QStringList ReadSections() const;

    // Writes throw FileError when the file exists but cannot be read, or cannot be written;
    // the file is then unchanged. A write that changes nothing does not touch the file.
    // Line breaks in a section, key or value become blanks, so a value stays on its line.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);  // "1" or "0"
    // Removes every section of that name with all its lines (comments included).
    void EraseSection(const QString& section);
    // Removes the key's lines from the section.
    void DeleteKey(const QString& section, const QString& key);

    // Groups writes so the file is written once: while a Batch is open, writes (and reads)
    // work on the object's copy of the file, and Commit() writes it in one atomic write when
    // something changed. A Batch destroyed without Commit (after a throw) drops its writes:
    // the file stays as it was and the object reads it again. Batches nest; an inner one's
    // writes go with the outermost. A file another writer replaces while a Batch is open is
    // overwritten by Commit. Commit throws FileError on the terms of a single write, and
    // the Batch is then still open (its destructor drops the writes).
    class Batch {
    public:
        explicit Batch(IniFile& ini);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        void Commit();

    private:
        IniFile& ini_;
        bool open_ = true;
    };

private:
    struct Stamp {
        bool exists = false;
        ino_t inode = 0;
        off_t size = 0;
        qint64 modified_ns = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Range {
        qsizetype header = -1;  // the header line; -1 when the section is missing
        qsizetype end = 0;      // one past its last line
    };

    Stamp CurrentStamp() const;
    // Reads the file again when it changed on disk; for_write throws where a read keeps quiet.
    void Refresh(bool for_write) const;
    Range FindSection(const QString& section) const;
    qsizetype FindKey(const Range& range, const QString& key) const;
    void Save(const QStringList& lines);

    QString path_;
    mutable QStringList lines_;
    mutable Stamp stamp_;
    mutable bool loaded_ = false;
    mutable bool unreadable_ = false;
    int batch_depth_ = 0;
    QStringList batch_start_lines_;  // the file's lines when the outermost Batch opened
};
