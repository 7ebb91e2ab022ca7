#pragma once
// INI files with the Windows profile-file rules: case-insensitive sections and keys,
// values replaced in place, new keys at the end of their section, new sections at
// the end of the file, Windows-1252 text, CR LF lines (lone LF and CR read too).
// A section or key spelt exactly as asked is preferred to one that differs in
// letter case, so a file holding [Clio] and [CLIO] keeps two vehicles apart;
// in any other file this is the Windows rule.
//
// The file is read once, when the object is made, and held in memory: reads and
// writes of keys work there. A handler that writes makes its object ForUpdate,
// which first takes the file's lock (a lock file beside it), so a second copy of
// the program waits and then reads what the first wrote; UpdateFile writes the
// whole file once (vcl::SaveWholeFile) and gives the lock back. An object
// destroyed without UpdateFile, as when an error stops the handler, leaves the
// file exactly as it was.
//
// Only a regular file is read or written: a FIFO, device or socket of that name
// is never opened (a FIFO would block the window). Read, it holds nothing;
// ForUpdate refuses it.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/sysutils.h"

namespace vcl {

class SaveLock;

// A write the file could not hold: a line break or a NUL would open a line,
// section or key of its own, so nothing is written.
class EIniFileException : public Exception { public: using Exception::Exception; };

class TIniFile {
public:
    enum Access { ReadOnly, ForUpdate };
    // ForUpdate raises EInOutError when the lock is not had within the wait
    // (the file is in use by another copy), when an existing file cannot be
    // read, or when the name holds something other than a regular file.
    explicit TIniFile(QString fileName, Access access = ReadOnly);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;
    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    Extended ReadFloat(const QString& section, const QString& key, Extended def) const;

    // Raises EIniFileException, changing nothing, for a section, key or value
    // holding CR, LF or NUL, a section name holding "]", or a key holding "="
    // or starting with "[" or ";": none could be read back as written.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, Extended value);

    bool SectionExists(const QString& section) const;
    // The name, as the file spells it, of the section a read or write of
    // section takes; empty when there is none.
    QString SectionName(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;            // every section, file order
    QStringList ReadSection(const QString& section) const;  // key names, file order
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Writes the whole file once, when something changed, and gives the lock
    // back. Raises EInOutError (the file then as it was) when it cannot be written.
    void UpdateFile();

    // How long ForUpdate waits for another copy's lock, in milliseconds.
    static void SetLockWait(int ms);

private:
    // A section stays the bytes the file has until it is read or changed; it is
    // then split into lines. Sections never changed are written back as they
    // were read, line ends included.
    struct Section {
        QString header;            // the header line (empty before the first section)
        qsizetype rawBegin = 0;    // its bytes in raw_: header line, then the body
        qsizetype bodyBegin = 0;
        qsizetype rawEnd = 0;
        bool split = false;        // lines hold the body
        bool changed = false;      // written as header and lines, CR LF
        QStringList lines;
    };
    void Load();
    void Reindex();
    int IndexOf(const QString& section) const;  // -1 when there is none
    const Section* Find(const QString& section) const;
    Section* Find(const QString& section);
    void Split(const Section& s) const;
    void Changed(Section& s);

    QString fileName_;
    Access access_;
    std::unique_ptr<SaveLock> lock_;
    QByteArray raw_;                          // the file as read
    mutable std::vector<Section> sections_;   // [0]: the lines before the first section
    QHash<QString, int> index_;               // case-folded name -> first section of that name
    QHash<QString, int> exact_;               // name as spelt -> first section of that spelling
    bool dirty_ = false;
    bool written_ = false;
};

} // namespace vcl
