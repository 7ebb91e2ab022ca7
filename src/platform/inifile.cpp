/*
 * Holds an INI file in memory: Load reads the bytes once and cuts them into sections at header
 * lines, keeping each section's byte range in raw_, and a section's body is split into text lines
 * only when Find first reaches it. Reindex maps each exact and case-folded name to the first
 * section of that name, and IndexOf prefers the exact spelling. Each change marks its section, and
 * UpdateFile copies unchanged sections byte for byte and writes changed ones from their lines with
 * CR LF. After UpdateFile, any further change raises std::logic_error.
 */
#include "platform/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/encoding.h"
#include "platform/save_lock.h"
#include "platform/whole_file.h"

namespace vcl {

namespace {

// A function-local static shared by every TIniFile; SetLockWait affects only objects made after
// the call.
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
    // With no "]", the name is everything after "[": "[ Clio ] ;x" gives "Clio", and "[Clio" also
    // gives "Clio".
    if (name) *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

bool IsKey(const QString& line, QString* key, QString* value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    const QString k = line.left(eq).trimmed();
    // A line such as ";a=b" is a comment, not a key.
    if (k.isEmpty() || k.startsWith(QLatin1Char(';'))) return false;
    if (key) *key = k;
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        // Matching quotes at both ends are dropped, so "\"a b\"" reads as a b; a single quote
        // character (size 1) is kept.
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

// Index of key's line among lines, or -1: the first spelt exactly as asked,
// else the first that differs only in letter case.
int FindKey(const QStringList& lines, const QString& key)
{
    const QString wanted = key.trimmed();
    QString k;
    int other = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (!IsKey(lines[i], &k, nullptr)) continue;
        // An exact match ends the search at once; otherwise the first case-insensitive one wins.
        // For lines "KEY=1" then "Key=2", asking "Key" gives 1 and asking "key" gives 0.
        if (k == wanted) return i;
        if (other < 0 && k.compare(wanted, Qt::CaseInsensitive) == 0) other = i;
    }
    return other;
}

bool HasLineBreakOrNul(const QString& text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0)) return true;
    return false;
}

// Why section, key and value could not be read back as written; empty when they can.
QString WriteProblem(const QString& section, const QString& key, const QString& value)
{
    // A "]" would end the header early on reading, and an "=" in a key would move the split
    // between key and value.
    if (HasLineBreakOrNul(section) || section.contains(QLatin1Char(']')))
        return QStringLiteral("le nom de section contient un retour à la ligne, un caractère nul ou \"]\"");
    const QString k = key.trimmed();
    if (HasLineBreakOrNul(key) || k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('[')) ||
        k.startsWith(QLatin1Char(';')))
        return QStringLiteral("le nom de clé contient un retour à la ligne, un caractère nul ou \"=\", "
                              "ou commence par \"[\" ou \";\"");
    if (HasLineBreakOrNul(value)) return QStringLiteral("la valeur contient un retour à la ligne ou un caractère nul");
    return QString();
}

} // namespace

void TIniFile::SetLockWait(int ms) { LockWait() = ms; }

TIniFile::TIniFile(QString fileName, Access access) : fileName_(std::move(fileName)), access_(access)
{
    if (access_ == ForUpdate) {
        // Before the lock, which would be made beside a device's node.
        RefuseSpecialFile(fileName_);
        lock_ = std::make_unique<SaveLock>(fileName_, LockWait());
    }
    // Loading after the lock is taken means an update starts from what the previous holder saved.
    Load();
}

TIniFile::~TIniFile() = default;

void TIniFile::Load()
{
    // Entry 0 is the text before the first header; it always exists, so back() is valid and
    // section indexes start at 1.
    sections_.assign(1, Section());
    raw_.clear();
    // Without waiting for a writer, should the name hold a FIFO; what it holds
    // is looked at before anything is read.
    const int fd = ::open(QFile::encodeName(fileName_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    // A name that cannot be opened, or that is not a regular file, reads as empty in ReadOnly
    // mode.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        // Rewriting what exists but could not be read would lose it.
        if (access_ == ForUpdate && fd >= 0) throw EInOutError(NotRegularFileMessage(fileName_, st.st_mode));
        // Here fd < 0: a missing file is an empty one to be created, but one that exists yet
        // cannot be opened (no permission, say) must not be overwritten.
        if (access_ == ForUpdate && QFileInfo::exists(fileName_))
            throw EInOutError(QStringLiteral("Impossible de lire le fichier ") + fileName_);
        Reindex();
        return;
    }
    QFile f;
    // With AutoCloseHandle, QFile owns fd once the open succeeds; only on failure is it closed
    // here.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (access_ == ForUpdate) throw EInOutError(QStringLiteral("Impossible de lire le fichier ") + fileName_);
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
        // For "a\r\nb", end is 1 and next is 3, so CR LF counts as one line end.
        if (next < n) next += (d[next] == '\r' && next + 1 < n && d[next + 1] == '\n') ? 2 : 1;
        qsizetype k = i;
        while (k < end && IsBlankByte(d[k])) ++k;
        // The header is recognised after leading blanks. The previous section ends where this line
        // starts, so the sections' byte ranges tile raw_ with no gap.
        if (k < end && d[k] == '[') {
            sections_.back().rawEnd = i;
            Section section;
            // The whole line is kept, blanks and any text after "]" included; IsSection extracts
            // the name.
            section.header = FromAnsi(QByteArray(d + i, end - i));
            section.rawBegin = i;
            section.bodyBegin = next;
            sections_.push_back(std::move(section));
        }
        i = next;
    }
    // The last section runs to the end of the data.
    sections_.back().rawEnd = n;
    Reindex();
}

void TIniFile::Split(const Section& s) const
{
    if (s.split) return;
    // sections_ is mutable, so writing through the cast is sound; the split flag makes later calls
    // return at once.
    Section& m = const_cast<Section&>(s);
    const char* d = raw_.constData();
    qsizetype start = s.bodyBegin;
    for (qsizetype i = s.bodyBegin; i < s.rawEnd; ++i) {
        if (d[i] != '\r' && d[i] != '\n') continue;
        m.lines << FromAnsi(QByteArray(d + start, i - start));
        // CR LF ends one line; a final line end adds no empty last line, though a blank line
        // inside the body gives an empty string.
        if (d[i] == '\r' && i + 1 < s.rawEnd && d[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A last line without a line end is still kept.
    if (start < s.rawEnd) m.lines << FromAnsi(QByteArray(d + start, s.rawEnd - start));
    m.split = true;
}

void TIniFile::Reindex()
{
    index_.clear();
    exact_.clear();
    index_.reserve(static_cast<qsizetype>(sections_.size()));
    exact_.reserve(static_cast<qsizetype>(sections_.size()));
    QString name;
    // Index 1 up skips the preamble; every other header starts with "[", from Load or from
    // WriteString.
    for (int i = 1; i < static_cast<int>(sections_.size()); ++i) {
        IsSection(sections_[static_cast<size_t>(i)].header, &name);
        // The first section of a name is the one found.
        const QString folded = Folded(name);
        if (!index_.contains(folded)) index_.insert(folded, i);
        if (!exact_.contains(name)) exact_.insert(name, i);
    }
}

int TIniFile::IndexOf(const QString& section) const
{
    const auto exact = exact_.constFind(section.trimmed());
    if (exact != exact_.constEnd()) return *exact;
    const auto folded = index_.constFind(Folded(section));
    return folded == index_.constEnd() ? -1 : *folded;
}

const TIniFile::Section* TIniFile::Find(const QString& section) const
{
    const int i = IndexOf(section);
    if (i < 0) return nullptr;
    const Section& s = sections_[static_cast<size_t>(i)];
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
    // A missing key passes an empty string to StrToIntDef.
    return StrToIntDef(ReadString(section, key, QString()), def);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Any nonzero integer is true; def is mapped to 1 or 0, so a missing key still returns def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

Extended TIniFile::ReadFloat(const QString& section, const QString& key, Extended def) const
{
    const QString s = ReadString(section, key, QString());
    // A missing key or an empty value returns def without parsing.
    if (s.isEmpty()) return def;
    return StrToFloatDef(s, def);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString problem = WriteProblem(section, key, value);
    if (!problem.isEmpty())
        throw EIniFileException(QStringLiteral("Impossible d'écrire la clé « ") + QuotedText(key) +
                                QStringLiteral(" » de la section « ") + QuotedText(section) +
                                QStringLiteral(" » dans le fichier ") + fileName_ + QStringLiteral(" : ") + problem +
                                QLatin1Char('.'));
    Section* s = Find(section);
    if (!s) {
        Section added;
        // A new section is appended with no byte range in raw_, so UpdateFile writes it from its
        // lines. Find found no section, so neither name is in the index yet and inserting cannot
        // displace an earlier section.
        added.header = QLatin1Char('[') + section.trimmed() + QLatin1Char(']');
        added.split = true;
        added.lines << key.trimmed() + QLatin1Char('=') + value;
        Changed(added);
        sections_.push_back(std::move(added));
        const int at = static_cast<int>(sections_.size()) - 1;
        index_.insert(Folded(section), at);
        exact_.insert(section.trimmed(), at);
        return;
    }
    const int k = FindKey(s->lines, key);
    if (k >= 0) {
        // Keep the key as the file spells it; only the value changes.
        QString existing;
        IsKey(s->lines[k], &existing, nullptr);
        QString line = existing + QLatin1Char('=') + value;
        // Rewriting the same value changes nothing and leaves the file unwritten; an existing "Key
        // = 1" written with "1" becomes "Key=1" and does count as a change.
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

bool TIniFile::SectionExists(const QString& section) const { return IndexOf(section) >= 0; }

QString TIniFile::SectionName(const QString& section) const
{
    const int i = IndexOf(section);
    QString name;
    if (i >= 0) IsSection(sections_[static_cast<size_t>(i)].header, &name);
    return name;
}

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
    const int i = IndexOf(section);
    if (i < 0) return;
    // This check comes after the lookup, so erasing an absent section is a no-op even after
    // UpdateFile.
    if (written_) throw std::logic_error("TIniFile written to after UpdateFile");
    dirty_ = true;
    sections_.erase(sections_.begin() + i);
    // Erasing shifts the later indexes, so both maps are rebuilt; the erased bytes are simply not
    // copied out.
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
    // With nothing changed, no write is made, but the lock is still released and further changes
    // raise.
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
            // The preamble has no header line of its own.
            if (i > 0) out += ToAnsi(s.header) + "\r\n";
            for (const QString& l : s.lines) out += ToAnsi(l) + "\r\n";
        }
        // Should this throw, written_ stays false and the lock is held until the object is
        // destroyed.
        SaveWholeFile(fileName_, out);
    }
    written_ = true;
    dirty_ = false;
    // Releasing the lock lets another waiting copy read what was just saved.
    lock_.reset();
}

} // namespace vcl
