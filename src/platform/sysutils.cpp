/*
 * Implements class-library style conversions: numbers to and from text through a process-wide
 * decimal separator read lazily from the environment, integer parsing with "$" and "0x" prefixes,
 * floating-point checks that turn non-finite values and sticky FPU flags into exceptions,
 * date-times as days since 30 December 1899, and small file helpers. The separator and the
 * application folder are file-level state that SetDecimalSeparator and SetApplicationFolder
 * override, after which the environment or executable folder is no longer consulted.
 */
#include "platform/sysutils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/services.h"

namespace vcl {

namespace {
QChar g_decimalSeparator = QLatin1Char('.');
bool g_separatorSet = false;
QString g_appFolder;
}

void InitDecimalSeparatorFromEnvironment()
{
    QString name;
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QByteArray v = qgetenv(var);
        if (!v.isEmpty()) { name = QString::fromLatin1(v); break; }
    }
    // "fr_FR.UTF-8@euro" becomes "fr_FR", whose QLocale gives ','; empty, "C" and "POSIX" give
    // '.'.
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX")) {
        g_decimalSeparator = QLatin1Char('.');
    } else {
        const QString point = QLocale(name).decimalPoint();
        g_decimalSeparator = point.isEmpty() ? QLatin1Char('.') : point.at(0);
    }
    g_separatorSet = true;
}

QChar DecimalSeparator()
{
    // Read from the environment on first use only; SetDecimalSeparator before that keeps it from
    // ever being read.
    if (!g_separatorSet) InitDecimalSeparatorFromEnvironment();
    return g_decimalSeparator;
}

void SetDecimalSeparator(QChar sep)
{
    g_decimalSeparator = sep;
    g_separatorSet = true;
}

static void RaiseForNonFinite(Extended value)
{
    if (std::isnan(value)) throw EInvalidOp(QStringLiteral("Opération en virgule flottante incorrecte"));
    // NaN raises EInvalidOp; an infinity raises EZeroDivide when the sticky divide-by-zero flag is
    // set, else EOverflow.
    if (std::fetestexcept(FE_DIVBYZERO)) throw EZeroDivide(QStringLiteral("Division par zéro en virgule flottante"));
    throw EOverflow(QStringLiteral("Débordement en virgule flottante"));
}

Extended CheckFloat(Extended value)
{
    if (!std::isfinite(value)) RaiseForNonFinite(value);
    return value;
}

float Single(Extended value)
{
    CheckFloat(value);
    const float f = static_cast<float>(value);
    // A finite long double too large for float narrows to infinity, so this second check raises
    // it.
    CheckFloat(f);
    return f;
}

Extended FDiv(Extended a, Extended b)
{
    if (b == 0) {
        // 0/0 or NaN/0 is invalid, any other x/0 a division by zero; a finite divisor can still
        // overflow, caught by CheckFloat.
        if (a == 0 || std::isnan(a)) throw EInvalidOp(QStringLiteral("Opération en virgule flottante incorrecte"));
        throw EZeroDivide(QStringLiteral("Division par zéro en virgule flottante"));
    }
    return CheckFloat(a / b);
}

void ClearFpuFlags() { std::feclearexcept(FE_ALL_EXCEPT); }

void CheckFpuFlags()
{
    // Every flag is cleared before raising, so the next check starts clean; underflow and inexact
    // are never tested.
    if (std::fetestexcept(FE_INVALID)) { ClearFpuFlags(); throw EInvalidOp(QStringLiteral("Opération en virgule flottante incorrecte")); }
    if (std::fetestexcept(FE_DIVBYZERO)) { ClearFpuFlags(); throw EZeroDivide(QStringLiteral("Division par zéro en virgule flottante")); }
    if (std::fetestexcept(FE_OVERFLOW)) { ClearFpuFlags(); throw EOverflow(QStringLiteral("Débordement en virgule flottante")); }
}

QString FloatToStr(Extended value)
{
    CheckFloat(value);
    if (value == 0) return QStringLiteral("0");
    // 15 significant digits, then the general format's choice of notation.
    // Not printf: the application object switches the C library to the user's
    // locale, whose decimal comma would reach these digits.
    char buf[64];
    // Scientific with 14 decimals gives 15 significant digits: 123.45 yields
    // "1.23450000000000e+02", exponent 2, digits "12345" after the point and trailing zeros go.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    QString s = QString::fromLatin1(buf, static_cast<qsizetype>(res.ptr - buf));
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative) s.remove(0, 1);
    const int ePos = s.indexOf(QLatin1Char('e'));
    int exponent = s.mid(ePos + 1).toInt();
    QString digits = s.left(ePos);
    digits.remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    if (digits == QLatin1String("0")) return QStringLiteral("0");

    QString out;
    // 1e20 gives "1E20"; 1e-5 has exponent -5 and stays plain as "0.00001".
    if (exponent >= 15 || exponent < -5) {
        out = digits.left(1);
        if (digits.size() > 1) out += DecimalSeparator() + digits.mid(1);
        out += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent < 0) {
        // 0.001 has exponent -3: "0", separator, two zeros, then digits "1".
        out = QLatin1Char('0') + QString(DecimalSeparator()) + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else {
        const int intDigits = exponent + 1;
        // 1e14 has 15 integer digits but digits "1": padded with 14 zeros.
        if (digits.size() <= intDigits) {
            out = digits + QString(intDigits - digits.size(), QLatin1Char('0'));
        } else {
            out = digits.left(intDigits) + DecimalSeparator() + digits.mid(intDigits);
        }
    }
    return negative ? QLatin1Char('-') + out : out;
}

bool TryStrToFloat(const QString& text, Extended& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    const QChar sep = DecimalSeparator();
    QByteArray plain;
    plain.reserve(t.size());
    int i = 0;
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')) plain += char(t[i++].toLatin1());
    int mantissaDigits = 0;
    // isDigit also accepts non-ASCII digits, so the code point is limited to ASCII.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) { plain += char(t[i++].toLatin1()); ++mantissaDigits; }
    // Only the current separator is a decimal point: with ',' the text "1.5" stops at '.' and
    // fails the end test.
    if (i < t.size() && t[i] == sep) {
        plain += '.';
        ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) { plain += char(t[i++].toLatin1()); ++mantissaDigits; }
    }
    // "1." and ".5" pass; ".", "+" and ".e5" have no digits and fail.
    if (mantissaDigits == 0) return false;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        plain += 'e';
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) plain += char(t[i++].toLatin1());
        int expDigits = 0;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) { plain += char(t[i++].toLatin1()); ++expDigits; }
        // An 'e' must be followed by at least one digit: "1e" and "1e+" fail.
        if (expDigits == 0) return false;
    }
    if (i != t.size()) return false;
    const char* begin = plain.constData();
    // The text is rebuilt with '.' for from_chars, which ignores the locale and does not accept a
    // leading '+'.
    if (*begin == '+') ++begin;
    long double v = 0;
    auto res = std::from_chars(begin, plain.constData() + plain.size(), v);
    if (res.ec != std::errc() || res.ptr != plain.constData() + plain.size()) return false;
    // A value beyond long double's range, such as "1e99999", is refused rather than stored as
    // infinity.
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

QString Abbreviate(const QString& text, int maxChars)
{
    if (text.size() <= maxChars) return text;
    int cut = std::max(maxChars, 0);
    // A high surrogate at the cut is dropped with its pair: limit 3 on "ab" plus one astral
    // character gives "ab…".
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QChar(0x2026);
}

QString QuotedText(const QString& text) { return Abbreviate(text, QuotedTextLimit); }

Extended StrToFloat(const QString& text)
{
    Extended v;
    if (!TryStrToFloat(text, v))
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur en virgule flottante correcte").arg(QuotedText(text)));
    return v;
}

Extended StrToFloatDef(const QString& text, Extended def)
{
    Extended v;
    return TryStrToFloat(text, v) ? v : def;
}

QString IntToStr(long long value) { return QString::number(value); }

bool TryStrToInt(const QString& text, int& out)
{
    QString t = text;
    while (!t.isEmpty() && t[0].isSpace()) t.remove(0, 1);
    if (t.isEmpty()) return false;
    bool negative = false;
    int i = 0;
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')) negative = t[i++] == QLatin1Char('-');
    int base = 10;
    if (i < t.size() && t[i] == QLatin1Char('$')) { base = 16; ++i; }
    else if (i + 1 < t.size() && t[i] == QLatin1Char('0') && (t[i + 1] == QLatin1Char('x') || t[i + 1] == QLatin1Char('X'))) { base = 16; i += 2; }
    if (i >= t.size()) return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        const int d = QString(t[i]).toInt(nullptr, 16);
        const bool isHex = t[i].unicode() < 128 && std::isxdigit(t[i].toLatin1());
        // Every character must be a hex digit; in decimal it must also be 0-9, so "12a" fails.
        if (!isHex || (base == 10 && !t[i].isDigit())) return false;
        v = v * base + d;
        // Stopping above 32 bits keeps v*base from overflowing long long.
        if (v > 0xFFFFFFFFLL) return false;
    }
    if (negative) v = -v;
    // "-2147483648" passes: 2147483648 fits in 32 bits and is negated before this check.
    if (base == 10 && (v > 2147483647LL || v < -2147483648LL)) return false;
    // Hex values keep their 32-bit pattern: "$FFFFFFFF" gives -1 and "$80000000" gives INT_MIN;
    // "-$10" gives -16.
    if (base == 16 && v > 0x7FFFFFFFLL) v = static_cast<int>(static_cast<unsigned>(v));  // $FFFFFFFF is -1
    out = static_cast<int>(v);
    return true;
}

int StrToInt(const QString& text)
{
    int v;
    if (!TryStrToInt(text, v))
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(QuotedText(text)));
    return v;
}

int StrToIntDef(const QString& text, int def)
{
    int v;
    return TryStrToInt(text, v) ? v : def;
}

QString IntToHex(long long value, int digits)
{
    // A negative value is shown as its low 32 bits: -1 gives "FFFFFFFF" even with digits 4, since
    // padding never truncates; 255 with 4 gives "00FF".
    return QString::number(static_cast<qulonglong>(value < 0 ? static_cast<unsigned long long>(static_cast<unsigned>(value)) : value), 16)
        .toUpper().rightJustified(digits, QLatin1Char('0'));
}

long long Trunc(Extended value)
{
    CheckFloat(value);
    // Refuses magnitudes of 2^63 and up, which long long cannot hold.
    if (value >= 9.2233720368547758e18L || value <= -9.2233720368547758e18L)
        throw EInvalidOp(QStringLiteral("Opération en virgule flottante incorrecte"));
    return static_cast<long long>(value);
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    const QDate epoch(1899, 12, 30);
    const qint64 days = epoch.daysTo(QDate(year, month, day));
    // 1 January 1900 at noon: two days after the epoch plus 0.5, giving 2.5.
    return static_cast<double>(days) + (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / 86400000.0;
}

void DecodeTime(TDateTime t, unsigned short& hour, unsigned short& min, unsigned short& sec, unsigned short& msec)
{
    // Milliseconds of the day, rounded as the class library does.
    double frac = std::fabs(t - std::trunc(t));
    long long ms = std::llround(frac * 86400000.0);
    // A fraction that rounds to a full day stays at 23:59:59.999 instead of wrapping to hour 24.
    if (ms >= 86400000LL) ms = 86399999LL;
    hour = static_cast<unsigned short>(ms / 3600000);
    min = static_cast<unsigned short>(ms / 60000 % 60);
    sec = static_cast<unsigned short>(ms / 1000 % 60);
    msec = static_cast<unsigned short>(ms % 1000);
}

Extended SecondsWithinHour(TDateTime elapsed)
{
    unsigned short h, m, s, ms;
    DecodeTime(elapsed, h, m, s, ms);
    // 1 h 2 min 3.5 s gives 2×60 + 3 + 0.5 = 123.5; the hour is dropped.
    return m * 60 + s + ms * static_cast<Extended>(0.001);
}

TDateTime Now() { return Clock().Now(); }

QString ExtractFilePath(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // "/a/b.txt" gives "/a/"; a path without '/' gives empty. Only '/' separates.
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString ApplicationFolder()
{
    if (!g_appFolder.isEmpty()) return g_appFolder;
    // The executable's folder needs a QCoreApplication; without one, "." is used.
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (dir.isEmpty()) dir = QStringLiteral(".");
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

void SetApplicationFolder(const QString& folder)
{
    // An empty folder clears the override, so ApplicationFolder goes back to the executable's
    // folder.
    g_appFolder = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool FileExists(const QString& path)
{
    QFileInfo fi(path);
    // A folder of that name gives false.
    return fi.exists() && fi.isFile();
}

} // namespace vcl
