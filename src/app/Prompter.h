// The question boxes of the main window, replaceable so that a test can
// answer them.
#pragma once

#include "targets/TargetsHost.h"

class QWidget;

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual QString askText(QWidget* owner, const QString& caption, const QString& prompt) = 0;
    virtual Answer askYesNo(QWidget* owner, const QString& question) = 0;
    // Whether to stop a run in progress: Yes and No, No the default.
    virtual Answer askStopRun(QWidget* owner, const QString& question) = 0;
    // Whether to start an action that ends the work of the people at the
    // PCs (Restart, Log Off): Yes and No, No the default. The same box as
    // askStopRun unless a prompter answers it otherwise.
    virtual Answer askAction(QWidget* owner, const QString& question)
    {
        return askStopRun(owner, question);
    }
};

// The real boxes: a one-line input box taking at most 255 characters, the
// "Confirm" Yes/No box with Yes the default and Escape answering No, and the
// questions before stopping a run and before an action, titled with the
// application title, No the default.
class DialogPrompter : public Prompter {
public:
    QString askText(QWidget* owner, const QString& caption, const QString& prompt) override;
    Answer askYesNo(QWidget* owner, const QString& question) override;
    Answer askStopRun(QWidget* owner, const QString& question) override;
};
