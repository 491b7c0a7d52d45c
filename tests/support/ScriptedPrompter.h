// Answers the main window's question boxes from a script and records the
// questions asked.
#pragma once

#include "app/Prompter.h"

#include <QList>
#include <QStringList>

class ScriptedPrompter : public Prompter {
public:
    QStringList texts;     // answers to askText, in order; empty = Cancel
    QList<Answer> answers; // answers to askYesNo, in order
    QStringList asked;     // "caption|prompt" or the Yes/No question, in order

    QString askText(QWidget*, const QString& caption, const QString& prompt) override
    {
        asked.append(caption + u'|' + prompt);
        return texts.isEmpty() ? QString() : texts.takeFirst();
    }
    Answer askYesNo(QWidget*, const QString& question) override
    {
        asked.append(question);
        return answers.isEmpty() ? Answer::Neither : answers.takeFirst();
    }
    Answer askStopRun(QWidget*, const QString& question) override
    {
        asked.append(question);
        return answers.isEmpty() ? Answer::No : answers.takeFirst();
    }
};
