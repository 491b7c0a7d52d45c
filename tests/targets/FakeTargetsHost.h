// A plain-data stand-in for the main window: the check list as plain rows,
// recorded status texts and commands, scripted answers to the boxes.
#pragma once

#include "targets/PlainCheckList.h"
#include "targets/TargetsHost.h"

#include <QHash>

// The setters keep just the last value, and their getters give it back. askText and askYesNo log
// the question first, then take the next scripted answer from the front of their list. A test
// fills both answer lists beforehand; with none left, askText returns a null string and askYesNo
// returns Answer::Neither.
class FakeTargetsHost : public TargetsHost {
public:
    CheckList& list() override { return m_list; }
    void setStatus(const QString& text) override { m_status = text; }
    QString status() const override { return m_status; }
    void setCommandEnabled(Command command, bool enabled) override { m_enabled[command] = enabled; }
    // A command that was not set yet reads as disabled.
    bool commandEnabled(Command command) const override { return m_enabled.value(command, false); }
    QString askText(const QString& caption, const QString& prompt) override
    {
        prompts.append(caption + QStringLiteral(" / ") + prompt);
        return textAnswers.isEmpty() ? QString() : textAnswers.takeFirst();
    }
    Answer askYesNo(const QString& question) override
    {
        questions.append(question);
        return yesNoAnswers.isEmpty() ? Answer::Neither : yesNoAnswers.takeFirst();
    }

    QStringList textAnswers;
    QList<Answer> yesNoAnswers;
    QStringList prompts;
    QStringList questions;

private:
    PlainCheckList m_list;
    QString m_status = QStringLiteral("Ready.");
    QHash<Command, bool> m_enabled;
};
