#pragma once
// The number locale of one test: the program's decimal separator, and the C
// library's number formatting, each put back as it was when the test ends.
#include <QByteArray>
#include <QChar>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <string>

#include "platform/sysutils.h"

class ScopedDecimalSeparator {
public:
    explicit ScopedDecimalSeparator(QChar separator) : saved_(vcl::DecimalSeparator())
    {
        vcl::SetDecimalSeparator(separator);
    }
    ~ScopedDecimalSeparator() { vcl::SetDecimalSeparator(saved_); }
    ScopedDecimalSeparator(const ScopedDecimalSeparator&) = delete;
    ScopedDecimalSeparator& operator=(const ScopedDecimalSeparator&) = delete;

private:
    QChar saved_;
};

// The C library writes numbers as on a French machine, where the application
// object's start leaves it (printf's "%.1f" of 0.5 gives "0,5"). Without a
// French locale on the system, one is built once per test program into a
// temporary folder; Active() is false when even that fails.
class ScopedFrenchCNumbers {
public:
    ScopedFrenchCNumbers()
        : saved_(std::setlocale(LC_NUMERIC, nullptr)), hadLocPath_(qEnvironmentVariableIsSet("LOCPATH")),
          savedLocPath_(qgetenv("LOCPATH"))
    {
        active_ = Switch();
        if (!active_ && !BuiltLocaleFolder().isEmpty()) {
            qputenv("LOCPATH", BuiltLocaleFolder().toLocal8Bit());
            active_ = Switch();
        }
        if (!active_) RestoreLocPath();
    }
    ~ScopedFrenchCNumbers()
    {
        RestoreLocPath();
        std::setlocale(LC_NUMERIC, saved_.c_str());
    }
    ScopedFrenchCNumbers(const ScopedFrenchCNumbers&) = delete;
    ScopedFrenchCNumbers& operator=(const ScopedFrenchCNumbers&) = delete;

    bool Active() const { return active_; }

private:
    static bool Switch()
    {
        for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (!std::setlocale(LC_NUMERIC, name)) continue;
            char probe[8];
            std::snprintf(probe, sizeof probe, "%.1f", 0.5);
            if (std::string(probe) == "0,5") return true;
        }
        return false;
    }
    // The folder that holds fr_FR.UTF-8 built by localedef, or "" when it
    // cannot be built (no localedef, or no locale sources).
    static QString BuiltLocaleFolder()
    {
        static const QString folder = [] {
            static QTemporaryDir dir;
            if (!dir.isValid()) return QString();
            QProcess localedef;
            localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("fr_FR"), QStringLiteral("-f"),
                                                          QStringLiteral("UTF-8"), dir.filePath(QStringLiteral("fr_FR.UTF-8"))});
            // Its warnings do not matter: the locale is tried all the same.
            localedef.waitForFinished(120000);
            return QFileInfo::exists(dir.filePath(QStringLiteral("fr_FR.UTF-8"))) ? dir.path() : QString();
        }();
        return folder;
    }
    void RestoreLocPath()
    {
        if (!hadLocPath_) qunsetenv("LOCPATH");
        else qputenv("LOCPATH", savedLocPath_);
    }

    std::string saved_;
    bool hadLocPath_;
    QByteArray savedLocPath_;
    bool active_ = false;
};
