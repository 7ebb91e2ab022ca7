#include "platform/application.h"

#include <QEventLoop>

#include "platform/services.h"

namespace vcl {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    InitDecimalSeparatorFromEnvironment();
    InstallWidgetServices();
}

TApplication* TApplication::Instance() { return dynamic_cast<TApplication*>(QCoreApplication::instance()); }

void TApplication::ShowException(const Exception& e)
{
    QString text = e.Message();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    Dialogs().ShowMessage(text, Title(), MsgKind::Error);
}

void ShowEscapedException(std::exception_ptr ep)
{
    QString title = ApplicationTitle();
    try {
        std::rethrow_exception(ep);
    } catch (const Exception& e) {
        if (TApplication* app = TApplication::Instance()) app->ShowException(e);
        else Dialogs().ShowMessage(e.Message(), title, MsgKind::Error);
    } catch (...) {
        // Anything but our own family is shown as an empty exception.
        Exception empty;
        if (TApplication* app = TApplication::Instance()) app->ShowException(empty);
        else Dialogs().ShowMessage(QString(), title, MsgKind::Error);
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    ClearFpuFlags();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowEscapedException(std::current_exception());
        return false;
    }
}

void TApplication::ProcessMessages()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace vcl
