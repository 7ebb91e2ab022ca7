#include "curves/run_loader.h"

#include "curves/curve_store.h"
#include "platform/encoding.h"
#include "platform/sysutils.h"

namespace {

// The same error, its message prefixed by the line it was met at.
[[noreturn]] void RaiseAtLine(int line, const vcl::Exception& e)
{
    const QString message = QStringLiteral("ligne %1 : ").arg(line) + e.Message();
    if (dynamic_cast<const vcl::EZeroDivide*>(&e)) throw vcl::EZeroDivide(message);
    if (dynamic_cast<const vcl::EInvalidOp*>(&e)) throw vcl::EInvalidOp(message);
    if (dynamic_cast<const vcl::EOverflow*>(&e)) throw vcl::EOverflow(message);
    if (dynamic_cast<const vcl::EMathError*>(&e)) throw vcl::EMathError(message);
    if (dynamic_cast<const vcl::EConvertError*>(&e)) throw vcl::EConvertError(message);
    if (dynamic_cast<const vcl::EInOutError*>(&e)) throw vcl::EInOutError(message);
    throw vcl::Exception(message);
}

// Time and engine speed of one line into r. The time is stored before the
// engine speed is read, so a bad engine speed leaves the line's time behind.
void ReadRunLine(const QString& line, RunRecord& r)
{
    const int sep = line.indexOf(QLatin1Char(';'));
    // Without it the line would carry no sample at all (tabs, blanks, a file
    // of another program).
    if (sep < 0) throw vcl::EConvertError(QString::fromUtf8("pas de « ; » entre le temps et le régime"));
    r.Time = vcl::Single(vcl::StrToFloat(line.left(sep)));
    const float rpm = vcl::Single(vcl::StrToFloat(line.mid(sep + 1)));
    // The torque is the power divided by the engine speed.
    if (!(rpm > 0))
        throw vcl::EConvertError(QString::fromUtf8("régime nul ou négatif (%1)").arg(vcl::FloatToStr(rpm)));
    r.Rpm = rpm;
}

} // namespace

QStringList RunTextLines(const QByteArray& bytes)
{
    QString text = vcl::FromAnsi(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty()) return {};
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

int RunThinningStep(int lineCount)
{
    if (lineCount <= RunTextMaxLines) return 1;
    // ceil(lineCount / step) lines are kept; they fit from step = ceil(lineCount / max) on.
    return (lineCount - 1) / RunTextMaxLines + 1;
}

QString RunThinningTrace(int kept, int lineCount)
{
    return QString::fromUtf8("Acquisition réduite : %1 lignes gardées sur %2 (une sur %3)")
        .arg(kept)
        .arg(lineCount)
        .arg(RunThinningStep(lineCount));
}

RunTextLoad LoadRunRecords(const QStringList& lines, RunTableArray& table)
{
    RunTextLoad load;
    int n = static_cast<int>(lines.size());
    while (n > 0 && lines[n - 1].isEmpty()) --n;
    load.lineCount = n;
    load.step = RunThinningStep(n);

    RunRecord dropped{};
    for (int i = 0; i < n; ++i) {
        const bool keep = i % load.step == 0;
        RunRecord& r = keep ? table[static_cast<size_t>(i / load.step)] : dropped;
        r.RpmRate = 0;
        try {
            ReadRunLine(lines[i], r);
        } catch (const vcl::Exception& e) {
            RaiseAtLine(i + 1, e);
        }
        if (keep) load.kept << lines[i];
    }
    const int kept = static_cast<int>(load.kept.size());
    for (int i = 1; i <= kept - 2; ++i) {
        const RunRecord& before = table[static_cast<size_t>(i - 1)];
        const RunRecord& after = table[static_cast<size_t>(i + 1)];
        try {
            const vcl::Extended rate =
                vcl::FDiv(vcl::Extended(after.Rpm) - before.Rpm, vcl::Extended(after.Time) - before.Time);
            table[static_cast<size_t>(i)].RpmRate = vcl::Single(rate);
        } catch (const vcl::Exception& e) {
            RaiseAtLine(i * load.step + 1, e);
        }
    }
    return load;
}
