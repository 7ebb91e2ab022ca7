/*
 * Builds the application object and shows any exception that escapes an event handler in a message
 * box. The constructor sets the decimal separator from the environment, installs the widget
 * services and loads Qt's French texts. notify wraps every event dispatch in a catch-all that
 * passes the exception to ShowEscapedException, which rethrows it to sort it by type. The
 * program's own Exception keeps its message, while others get a French text in its place. Every
 * case goes through ShowException when the application object exists, and straight to a message
 * box otherwise.
 */
#include "platform/application.h"

#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <new>
#include <stdexcept>

#include "platform/services.h"

namespace vcl {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    InitDecimalSeparatorFromEnvironment();
    InstallWidgetServices();
    // Without Qt's translations installed, its texts stay English.
    if (qtTexts_.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&qtTexts_);
}

TApplication* TApplication::Instance() { return dynamic_cast<TApplication*>(QCoreApplication::instance()); }

void TApplication::ShowException(const Exception& e)
{
    QString text = e.Message();
    // The user is always told something, never shown an empty box.
    if (text.isEmpty()) text = QStringLiteral("Erreur inattendue");
    // "Mémoire insuffisante" is shown as "Mémoire insuffisante.", and a text already ending in a
    // full stop is left as it is.
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    Dialogs().ShowMessage(text, Title(), MsgKind::Error);
}

namespace {

// An exception from outside the program's own family, shown in its place.
void ShowForeign(const QString& text, const QString& title)
{
    if (TApplication* app = TApplication::Instance()) app->ShowException(Exception(text));
    else Dialogs().ShowMessage(text, title, MsgKind::Error);
}

} // namespace

void ShowEscapedException(std::exception_ptr ep)
{
    QString title = ApplicationTitle();
    try {
        std::rethrow_exception(ep);
    } catch (const Exception& e) {
        if (TApplication* app = TApplication::Instance()) app->ShowException(e);
        else Dialogs().ShowMessage(e.Message(), title, MsgKind::Error);
    } catch (const std::bad_alloc&) {
        ShowForeign(QStringLiteral("Mémoire insuffisante"), title);
    } catch (const std::exception& e) {
        // The standard exception's own text, read in the local 8-bit encoding, goes in brackets
        // after the generic message.
        ShowForeign(QStringLiteral("Erreur inattendue (%1)").arg(Abbreviate(QString::fromLocal8Bit(e.what()), 40)), title);
    } catch (...) {
        ShowForeign(QStringLiteral("Erreur inattendue"), title);
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    ClearFpuFlags();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowEscapedException(std::current_exception());
        // Returning false reports the event as not handled, and the loop goes on with the next
        // one.
        return false;
    }
}

void TApplication::ProcessMessages()
{
    // Posted events are sent first, so that events queued before this call are handled within it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace vcl
