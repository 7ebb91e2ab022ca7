#pragma once
// Number, text and date conversions and the exception family of our class-library layer.
#include <QString>
#include <stdexcept>
#include <string>

namespace vcl {

// Base of the exceptions the application object shows.
class Exception : public std::exception {
public:
    explicit Exception(QString message = QString()) : message_(std::move(message)), utf8_(message_.toUtf8().toStdString()) {}
    const QString& Message() const { return message_; }
    // A handler that knows where the error was met (a file's line) puts that
    // in front of the message and raises the same exception again.
    void SetMessage(QString message)
    {
        message_ = std::move(message);
        utf8_ = message_.toUtf8().toStdString();
    }
    const char* what() const noexcept override { return utf8_.c_str(); }
private:
    QString message_;
    std::string utf8_;
};
class EConvertError : public Exception { public: using Exception::Exception; };
class EInOutError : public Exception { public: using Exception::Exception; };
class EMathError : public Exception { public: using Exception::Exception; };
class EZeroDivide : public EMathError { public: using EMathError::EMathError; };
class EInvalidOp : public EMathError { public: using EMathError::EMathError; };
class EOverflow : public EMathError { public: using EMathError::EMathError; };
// An index outside a list (a chart series, a curve of points).
class EListError : public Exception { public: using Exception::Exception; };

// Extended precision: the x86 processor's 80-bit type, in which the
// computations of this program run.
using Extended = long double;

// --- decimal separator -------------------------------------------------------
// Taken from the locale named by LC_ALL, LC_NUMERIC or LANG (first set wins).
QChar DecimalSeparator();
void SetDecimalSeparator(QChar sep);
void InitDecimalSeparatorFromEnvironment();

// --- floating point ------------------------------------------------------------
// General format: 15 significant digits, trailing zeros dropped, exponent only
// below 1e-5 (or when the integer part needs more than 15 digits).
// A non-finite value raises the floating-point error instead of reaching text.
QString FloatToStr(Extended value);
// Single-precision values are widened first, so their rounding shows.
inline QString FloatToStr(float value) { return FloatToStr(static_cast<Extended>(value)); }
inline QString FloatToStr(double value) { return FloatToStr(static_cast<Extended>(value)); }

// The piece of a user's text that an error message quotes: at most
// QuotedTextLimit characters, then "…" when the text is longer, so that a
// huge field never reaches a message box whole.
constexpr int QuotedTextLimit = 40;
QString QuotedText(const QString& text);
// At most maxChars characters of text, then "…" when some are left out; a
// character outside the basic plane is never cut in two.
QString Abbreviate(const QString& text, int maxChars);

// Raises EConvertError on anything that is not a number in the current format.
Extended StrToFloat(const QString& text);
bool TryStrToFloat(const QString& text, Extended& out);
Extended StrToFloatDef(const QString& text, Extended def);

// --- integers ------------------------------------------------------------------
QString IntToStr(long long value);
// Decimal, or hexadecimal with a leading "$" or "0x"; blanks around are allowed.
int StrToInt(const QString& text);
bool TryStrToInt(const QString& text, int& out);
int StrToIntDef(const QString& text, int def);
QString IntToHex(long long value, int digits);

// Truncation toward zero of a float to an integer, raising on overflow or NaN.
long long Trunc(Extended value);

// --- floating-point error checks ---------------------------------------------
// Division that raises EZeroDivide on a zero divisor (EInvalidOp for 0/0).
Extended FDiv(Extended a, Extended b);
// Raises the matching floating-point error when value is not finite.
Extended CheckFloat(Extended value);
// A value stored as a single-precision float; overflowing it raises as the FPU would.
float Single(Extended value);
// Clears the FPU's sticky flags; called before every event is dispatched.
void ClearFpuFlags();
// Raises the floating-point error for a sticky flag set since the last clear.
void CheckFpuFlags();

// --- date-time -----------------------------------------------------------------
// Days since 30 December 1899, the fraction being the time of day.
using TDateTime = double;
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
void DecodeTime(TDateTime t, unsigned short& hour, unsigned short& min, unsigned short& sec, unsigned short& msec);
// Seconds of an elapsed date-time as minutes x 60 + seconds + ms x 0.001:
// whole hours (and days) are dropped.
Extended SecondsWithinHour(TDateTime elapsed);
// The local date-time, through the clock service (tests can set it).
TDateTime Now();

// --- files -----------------------------------------------------------------
// Folder of the executable, with a trailing '/'.
QString ExtractFilePath(const QString& path);
QString ApplicationFolder();
void SetApplicationFolder(const QString& folder);  // tests
bool FileExists(const QString& path);

} // namespace vcl
