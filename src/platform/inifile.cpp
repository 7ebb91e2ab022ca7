#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/encoding.h"

namespace vcl {

namespace {


// The file as lines, with the Windows profile-file parse on top.
struct Profile {
    QStringList lines;

    static Profile Load(const QString& path)
    {
        Profile p;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return p;
        const QString text = FromAnsi(f.readAll());
        // CR LF, a lone LF or a lone CR each end a line.
        QString cur;
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                p.lines << cur;
                cur.clear();
                if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            } else {
                cur += c;
            }
        }
        if (!cur.isEmpty()) p.lines << cur;
        return p;
    }

    QByteArray Bytes() const
    {
        QByteArray out;
        for (const QString& l : lines) out += ToAnsi(l) + "\r\n";
        return out;
    }

    static bool IsSection(const QString& line, QString* name)
    {
        const QString t = line.trimmed();
        if (!t.startsWith(QLatin1Char('['))) return false;
        int close = t.indexOf(QLatin1Char(']'));
        if (name) *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        return true;
    }

    static bool IsKey(const QString& line, QString* key, QString* value)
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

    // Index of the first header of section, or -1.
    int FindSection(const QString& section) const
    {
        QString name;
        for (int i = 0; i < lines.size(); ++i)
            if (IsSection(lines[i], &name) && name.compare(section.trimmed(), Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    // One past the last line of the section that starts at header.
    int SectionEnd(int header) const
    {
        int i = header + 1;
        while (i < lines.size() && !IsSection(lines[i], nullptr)) ++i;
        return i;
    }

    int FindKey(int header, const QString& key) const
    {
        if (header < 0) return -1;
        const int end = SectionEnd(header);
        QString k;
        for (int i = header + 1; i < end; ++i)
            if (IsKey(lines[i], &k, nullptr) && k.compare(key.trimmed(), Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
};

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray tmp = target + ".tmp~";
    int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= n;
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.constData(), target.constData()) != 0) ok = false;
    if (!ok) ::unlink(tmp.constData());
    return ok;
}

TIniFile::TIniFile(QString fileName) : fileName_(std::move(fileName)) {}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Profile p = Profile::Load(fileName_);
    const int k = p.FindKey(p.FindSection(section), key);
    if (k < 0) return def;
    QString value;
    Profile::IsKey(p.lines[k], nullptr, &value);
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
    Profile p = Profile::Load(fileName_);
    const int header = p.FindSection(section);
    const QString line = key.trimmed() + QLatin1Char('=') + value;
    if (header < 0) {
        p.lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << line;
    } else {
        const int k = p.FindKey(header, key);
        if (k >= 0) {
            // Keep the key as the file spells it; only the value changes.
            QString existing;
            Profile::IsKey(p.lines[k], &existing, nullptr);
            p.lines[k] = existing + QLatin1Char('=') + value;
        } else {
            int at = p.SectionEnd(header);
            while (at > header + 1 && p.lines[at - 1].trimmed().isEmpty()) --at;
            p.lines.insert(at, line);
        }
    }
    if (!WriteFileAtomically(fileName_, p.Bytes()))
        throw EInOutError(QStringLiteral("Impossible d'écrire le fichier %1").arg(fileName_));
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) { WriteString(section, key, IntToStr(value)); }
void TIniFile::WriteBool(const QString& section, const QString& key, bool value) { WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0")); }
void TIniFile::WriteFloat(const QString& section, const QString& key, Extended value) { WriteString(section, key, FloatToStr(value)); }

bool TIniFile::SectionExists(const QString& section) const
{
    return Profile::Load(fileName_).FindSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const Profile p = Profile::Load(fileName_);
    return p.FindKey(p.FindSection(section), key) >= 0;
}

QStringList TIniFile::ReadSections() const
{
    const Profile p = Profile::Load(fileName_);
    QStringList out;
    QString name;
    for (const QString& l : p.lines)
        if (Profile::IsSection(l, &name)) out << name;
    return out;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    const Profile p = Profile::Load(fileName_);
    QStringList out;
    const int header = p.FindSection(section);
    if (header < 0) return out;
    const int end = p.SectionEnd(header);
    QString k;
    for (int i = header + 1; i < end; ++i)
        if (Profile::IsKey(p.lines[i], &k, nullptr)) out << k;
    return out;
}

void TIniFile::EraseSection(const QString& section)
{
    Profile p = Profile::Load(fileName_);
    const int header = p.FindSection(section);
    if (header < 0) return;
    const int end = p.SectionEnd(header);
    for (int i = end - 1; i >= header; --i) p.lines.removeAt(i);
    if (!WriteFileAtomically(fileName_, p.Bytes()))
        throw EInOutError(QStringLiteral("Impossible d'écrire le fichier %1").arg(fileName_));
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    Profile p = Profile::Load(fileName_);
    const int k = p.FindKey(p.FindSection(section), key);
    if (k < 0) return;
    p.lines.removeAt(k);
    if (!WriteFileAtomically(fileName_, p.Bytes()))
        throw EInOutError(QStringLiteral("Impossible d'écrire le fichier %1").arg(fileName_));
}

} // namespace vcl
