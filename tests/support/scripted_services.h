#pragma once
// Scripted stand-ins for the dialog, beep and clock services.
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "platform/services.h"

struct ShownMessage {
    QString text;
    QString caption;
    vcl::MsgKind kind;
};

class ScriptedDialogs : public vcl::DialogService {
public:
    ScriptedDialogs() { vcl::SetDialogs(this); }
    ~ScriptedDialogs() override { vcl::SetDialogs(nullptr); }

    // Answers given in order; an unscripted question answers No / cancel.
    std::deque<bool> yesNoAnswers;
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;

    std::vector<ShownMessage> messages;      // every OK message box
    std::vector<ShownMessage> questions;     // every Yes/No question
    std::vector<vcl::FileDialogRequest> openRequests, saveRequests;

    // Runs while a message box is shown, as the events a modal box lets run.
    std::function<void(const ShownMessage&)> whileShown;

    void ShowMessage(const QString& text, const QString& caption, vcl::MsgKind kind) override
    {
        messages.push_back({text, caption, kind});
        if (whileShown) whileShown(messages.back());
    }
    bool AskYesNo(const QString& text, const QString& caption) override
    {
        questions.push_back({text, caption, vcl::MsgKind::Information});
        if (yesNoAnswers.empty()) return false;
        bool a = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return a;
    }
    QString OpenFile(const vcl::FileDialogRequest& r) override
    {
        openRequests.push_back(r);
        if (openAnswers.empty()) return QString();
        QString a = openAnswers.front();
        openAnswers.pop_front();
        return a;
    }
    QString SaveFile(const vcl::FileDialogRequest& r) override
    {
        saveRequests.push_back(r);
        if (saveAnswers.empty()) return QString();
        QString a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
    QStringList MessageTexts() const
    {
        QStringList out;
        for (const auto& m : messages) out << m.text;
        return out;
    }
};

class CountingBeeper : public vcl::BeepService {
public:
    CountingBeeper() { vcl::SetBeeper(this); }
    ~CountingBeeper() override { vcl::SetBeeper(nullptr); }
    void Beep() override { ++count; }
    int count = 0;
};

// A clock that stands still until the test moves it.
class FakeClock : public vcl::ClockService {
public:
    explicit FakeClock(double start = 46000.5) : now(start) { vcl::SetClock(this); }
    ~FakeClock() override { vcl::SetClock(nullptr); }
    double Now() override { return now; }
    void AdvanceMs(double ms) { now += ms / 86400000.0; }
    double now;
};
