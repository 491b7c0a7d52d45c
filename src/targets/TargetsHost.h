// What the target commands need from the window: the list, the status text,
// the commands' enabled states and the two question boxes.
#pragma once

#include "targets/CheckList.h"

// A command of the main window: a button and a menu item bound to one handler,
// always enabled and disabled together.
enum class Command { AddGroup, DelGroup, ViewGroup, AddPc, DelPc, Done, MoveUp, MoveDown };

enum class Answer { Yes, No, Neither };

class TargetsHost {
public:
    virtual ~TargetsHost() = default;
    virtual CheckList& list() = 0;
    virtual void setStatus(const QString& text) = 0;
    virtual QString status() const = 0;
    virtual void setCommandEnabled(Command command, bool enabled) = 0;
    virtual bool commandEnabled(Command command) const = 0;
    // A one-line box with OK and Cancel taking at most 255 characters; Cancel
    // or closing the box gives an empty text.
    virtual QString askText(const QString& caption, const QString& prompt) = 0;
    // The "Confirm" box with Yes (default) and No; Escape answers No.
    virtual Answer askYesNo(const QString& question) = 0;
};
