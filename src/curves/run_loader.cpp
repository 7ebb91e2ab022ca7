#include "curves/run_loader.h"

#include "curves/curve_store.h"
#include "platform/encoding.h"
#include "platform/sysutils.h"

QStringList RunTextLines(const QByteArray& bytes)
{
    QString text = vcl::FromAnsi(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty()) return {};
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

QString RunTextLengthProblem(int lineCount)
{
    if (lineCount <= RunTextMaxLines) return QString();
    return QStringLiteral("Acquisition trop longue : %1 lignes, %2 au plus. Veuillez sélectionner une fenêtre plus courte.")
        .arg(lineCount)
        .arg(RunTextMaxLines);
}

void LoadRunRecords(const QStringList& lines)
{
    const int n = static_cast<int>(lines.size());
    const QString problem = RunTextLengthProblem(n);
    if (!problem.isEmpty()) throw vcl::Exception(problem);

    for (int i = 0; i < n; ++i) {
        RunRecord& r = RunTable[static_cast<size_t>(i)];
        r.RpmRate = 0;
        const QString& line = lines[i];
        const int sep = line.indexOf(QLatin1Char(';'));
        if (sep < 0) continue;  // keeps what an earlier run left in the record
        r.Time = vcl::Single(vcl::StrToFloat(line.left(sep)));
        r.Rpm = vcl::Single(vcl::StrToFloat(line.mid(sep + 1)));
    }
    for (int i = 1; i <= n - 2; ++i) {
        const RunRecord& before = RunTable[static_cast<size_t>(i - 1)];
        const RunRecord& after = RunTable[static_cast<size_t>(i + 1)];
        const vcl::Extended rate = vcl::FDiv(vcl::Extended(after.Rpm) - before.Rpm, vcl::Extended(after.Time) - before.Time);
        RunTable[static_cast<size_t>(i)].RpmRate = vcl::Single(rate);
    }
}
