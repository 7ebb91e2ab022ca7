#include "platform/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <cerrno>
#include <stdexcept>
#include <sys/statvfs.h>

#include "platform/encoding.h"
#include "platform/whole_file.h"

namespace vcl {

namespace {

int& LockWait()
{
    static int ms = 5000;
    return ms;
}

bool IsSection(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (name) *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

bool IsKey(const QString& line, QString* key, QString* value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    const QString k = line.left(eq).trimmed();
    if (k.isEmpty() || k.startsWith(QLatin1Char(';'))) return false;
    if (key) *key = k;
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

// A byte that reads as blank space at the start of a line (0xA0 is the no-break space).
bool IsBlankByte(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || static_cast<unsigned char>(c) == 0xA0;
}

QString Folded(const QString& name) { return name.trimmed().toCaseFolded(); }

// Index of key's line among lines, or -1.
int FindKey(const QStringList& lines, const QString& key)
{
    const QString wanted = key.trimmed();
    QString k;
    for (int i = 0; i < lines.size(); ++i)
        if (IsKey(lines[i], &k, nullptr) && k.compare(wanted, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Why a lock file could not be made where QLockFile gives no reason: a missing
// folder, or a disk too full to hold the lock's few bytes.
int LockFailure(const QString& folder)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) return errno;
    if (fs.f_bavail == 0) return ENOSPC;
    return EIO;
}

} // namespace

void TIniFile::SetLockWait(int ms) { LockWait() = ms; }

TIniFile::TIniFile(QString fileName, Access access) : fileName_(std::move(fileName)), access_(access)
{
    if (access_ == ForUpdate) {
        // Beside the file the save replaces, so two links to one file share it.
        lock_ = std::make_unique<QLockFile>(SaveTargetPath(fileName_) + QStringLiteral(".lock"));
        // A lock is stale only when the copy that took it has ended, however long it is held.
        lock_->setStaleLockTime(0);
        if (!lock_->tryLock(LockWait())) {
            const QLockFile::LockError error = lock_->error();
            lock_.reset();
            if (error == QLockFile::LockFailedError)
                throw EInOutError(QStringLiteral("Impossible d'écrire le fichier ") + fileName_ +
                                  QStringLiteral(" : il est utilisé par une autre copie de Varlim. "
                                                 "Réessayez quand elle aura fini."));
            const QString folder = QFileInfo(SaveTargetPath(fileName_)).absolutePath();
            throw EInOutError(FolderNotWritableMessage(fileName_, folder,
                                                       error == QLockFile::PermissionError ? EACCES : LockFailure(folder)));
        }
    }
    Load();
}

TIniFile::~TIniFile() = default;

void TIniFile::Load()
{
    sections_.assign(1, Section());
    raw_.clear();
    QFile f(fileName_);
    if (!f.open(QIODevice::ReadOnly)) {
        // Rewriting a file that exists but could not be read would lose it.
        if (access_ == ForUpdate && QFileInfo(fileName_).isDir()) throw EInOutError(WriteErrorMessage(fileName_, EISDIR));
        if (access_ == ForUpdate && f.exists())
            throw EInOutError(QStringLiteral("Impossible de lire le fichier ") + fileName_);
        Reindex();
        return;
    }
    raw_ = f.readAll();
    // Only the section headers are found here; a body is split when it is used.
    // CR LF, a lone LF or a lone CR each end a line.
    const char* d = raw_.constData();
    const qsizetype n = raw_.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype end = i;
        while (end < n && d[end] != '\r' && d[end] != '\n') ++end;
        qsizetype next = end;
        if (next < n) next += (d[next] == '\r' && next + 1 < n && d[next + 1] == '\n') ? 2 : 1;
        qsizetype k = i;
        while (k < end && IsBlankByte(d[k])) ++k;
        if (k < end && d[k] == '[') {
            sections_.back().rawEnd = i;
            Section section;
            section.header = FromAnsi(QByteArray(d + i, end - i));
            section.rawBegin = i;
            section.bodyBegin = next;
            sections_.push_back(std::move(section));
        }
        i = next;
    }
    sections_.back().rawEnd = n;
    Reindex();
}

void TIniFile::Split(const Section& s) const
{
    if (s.split) return;
    Section& m = const_cast<Section&>(s);
    const char* d = raw_.constData();
    qsizetype start = s.bodyBegin;
    for (qsizetype i = s.bodyBegin; i < s.rawEnd; ++i) {
        if (d[i] != '\r' && d[i] != '\n') continue;
        m.lines << FromAnsi(QByteArray(d + start, i - start));
        if (d[i] == '\r' && i + 1 < s.rawEnd && d[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < s.rawEnd) m.lines << FromAnsi(QByteArray(d + start, s.rawEnd - start));
    m.split = true;
}

void TIniFile::Reindex()
{
    index_.clear();
    index_.reserve(static_cast<qsizetype>(sections_.size()));
    QString name;
    for (int i = 1; i < static_cast<int>(sections_.size()); ++i) {
        IsSection(sections_[static_cast<size_t>(i)].header, &name);
        // The first section of a name is the one found.
        const QString folded = Folded(name);
        if (!index_.contains(folded)) index_.insert(folded, i);
    }
}

const TIniFile::Section* TIniFile::Find(const QString& section) const
{
    const auto it = index_.constFind(Folded(section));
    if (it == index_.constEnd()) return nullptr;
    const Section& s = sections_[static_cast<size_t>(*it)];
    Split(s);
    return &s;
}

TIniFile::Section* TIniFile::Find(const QString& section)
{
    return const_cast<Section*>(static_cast<const TIniFile*>(this)->Find(section));
}

void TIniFile::Changed(Section& s)
{
    if (written_) throw std::logic_error("TIniFile written to after UpdateFile");
    s.changed = true;
    dirty_ = true;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Section* s = Find(section);
    if (!s) return def;
    const int k = FindKey(s->lines, key);
    if (k < 0) return def;
    QString value;
    IsKey(s->lines[k], nullptr, &value);
    return value;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    return StrToIntDef(ReadString(section, key, QString()), def);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

Extended TIniFile::ReadFloat(const QString& section, const QString& key, Extended def) const
{
    const QString s = ReadString(section, key, QString());
    if (s.isEmpty()) return def;
    return StrToFloatDef(s, def);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Section* s = Find(section);
    if (!s) {
        Section added;
        added.header = QLatin1Char('[') + section.trimmed() + QLatin1Char(']');
        added.split = true;
        added.lines << key.trimmed() + QLatin1Char('=') + value;
        Changed(added);
        sections_.push_back(std::move(added));
        index_.insert(Folded(section), static_cast<int>(sections_.size()) - 1);
        return;
    }
    const int k = FindKey(s->lines, key);
    if (k >= 0) {
        // Keep the key as the file spells it; only the value changes.
        QString existing;
        IsKey(s->lines[k], &existing, nullptr);
        QString line = existing + QLatin1Char('=') + value;
        if (line == s->lines[k]) return;
        Changed(*s);
        s->lines[k] = std::move(line);
        return;
    }
    Changed(*s);
    int at = s->lines.size();
    while (at > 0 && s->lines[at - 1].trimmed().isEmpty()) --at;
    s->lines.insert(at, key.trimmed() + QLatin1Char('=') + value);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) { WriteString(section, key, IntToStr(value)); }
void TIniFile::WriteBool(const QString& section, const QString& key, bool value) { WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0")); }
void TIniFile::WriteFloat(const QString& section, const QString& key, Extended value) { WriteString(section, key, FloatToStr(value)); }

bool TIniFile::SectionExists(const QString& section) const { return Find(section) != nullptr; }

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const Section* s = Find(section);
    return s && FindKey(s->lines, key) >= 0;
}

QStringList TIniFile::ReadSections() const
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(sections_.size()) - 1);
    QString name;
    for (size_t i = 1; i < sections_.size(); ++i) {
        IsSection(sections_[i].header, &name);
        out << name;
    }
    return out;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList out;
    const Section* s = Find(section);
    if (!s) return out;
    QString k;
    for (const QString& line : s->lines)
        if (IsKey(line, &k, nullptr)) out << k;
    return out;
}

void TIniFile::EraseSection(const QString& section)
{
    const auto it = index_.constFind(Folded(section));
    if (it == index_.constEnd()) return;
    if (written_) throw std::logic_error("TIniFile written to after UpdateFile");
    dirty_ = true;
    sections_.erase(sections_.begin() + *it);
    Reindex();
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    Section* s = Find(section);
    if (!s) return;
    const int k = FindKey(s->lines, key);
    if (k < 0) return;
    Changed(*s);
    s->lines.removeAt(k);
}

void TIniFile::UpdateFile()
{
    if (access_ != ForUpdate) throw std::logic_error("TIniFile::UpdateFile on a file opened to read");
    if (dirty_ && !written_) {
        QByteArray out;
        out.reserve(raw_.size() + 4096);
        for (size_t i = 0; i < sections_.size(); ++i) {
            const Section& s = sections_[i];
            if (!s.changed) {
                out.append(raw_.constData() + s.rawBegin, s.rawEnd - s.rawBegin);
                // The file's last line may have no line end; what follows starts a new one.
                if (s.rawEnd > s.rawBegin && raw_[s.rawEnd - 1] != '\n' && raw_[s.rawEnd - 1] != '\r') out += "\r\n";
                continue;
            }
            if (i > 0) out += ToAnsi(s.header) + "\r\n";
            for (const QString& l : s.lines) out += ToAnsi(l) + "\r\n";
        }
        SaveWholeFile(fileName_, out);
    }
    written_ = true;
    dirty_ = false;
    lock_.reset();
}

} // namespace vcl
