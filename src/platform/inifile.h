#pragma once
// INI files with the Windows profile-file rules: case-insensitive sections and keys,
// values replaced in place, new keys at the end of their section, new sections at
// the end of the file, Windows-1252 text, CR LF lines. Every write goes through a
// temporary file and a rename, so a crash never leaves a half-written file.
#include <QString>
#include <QStringList>
#include "platform/sysutils.h"

namespace vcl {

class TIniFile {
public:
    explicit TIniFile(QString fileName);
    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    Extended ReadFloat(const QString& section, const QString& key, Extended def) const;

    // Raise EInOutError when the file cannot be written.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, Extended value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;            // every section, file order
    QStringList ReadSection(const QString& section) const;  // key names, file order
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

private:
    QString fileName_;
};

// Writes bytes to path through a temporary file in the same folder, flushed and
// renamed over the old file. Returns false (old file intact) on any failure.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace vcl
