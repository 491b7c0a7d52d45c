// The two question boxes of the main window's commands, replaceable so that a
// test can answer them.
#pragma once

#include "targets/TargetsHost.h"

class QWidget;

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual QString askText(QWidget* owner, const QString& caption, const QString& prompt) = 0;
    virtual Answer askYesNo(QWidget* owner, const QString& question) = 0;
};

// The real boxes: a one-line input box taking at most 255 characters, and the
// "Confirm" Yes/No box with Yes the default and Escape answering No.
class DialogPrompter : public Prompter {
public:
    QString askText(QWidget* owner, const QString& caption, const QString& prompt) override;
    Answer askYesNo(QWidget* owner, const QString& question) override;
};
