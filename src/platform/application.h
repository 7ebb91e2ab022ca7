#pragma once
// The application object: title, exception display and the message loop.
#include <QApplication>
#include <QTranslator>
#include "platform/services.h"
#include "platform/sysutils.h"

namespace vcl {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    // Without a title of its own, the application shows the program's name.
    QString Title() const { return title_.isEmpty() ? applicationName() : title_; }
    void SetTitle(const QString& title) { title_ = title; }

    // An exception escaping an event handler is shown and the loop goes on.
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an exception in a message box (error icon, application title).
    void ShowException(const Exception& e);
    // Runs pending events, as the class library's ProcessMessages.
    static void ProcessMessages();

    static TApplication* Instance();
private:
    QString title_;
    // Qt's own texts (standard buttons, file dialogs) in French, as the rest
    // of the program.
    QTranslator qtTexts_;
};

// Makes the widget-based message boxes, file dialogs and beep the services'
// defaults (platform/services_widgets.cpp); the application object does it
// when it is built.
void InstallWidgetServices();
// Shows any escaped exception the way the application object does (non-library
// exceptions become an empty-message Exception).
void ShowEscapedException(std::exception_ptr ep);

} // namespace vcl
