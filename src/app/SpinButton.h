// A small up/down arrow pair, as beside the fields of the Set Timer and
// Options dialogs: a click is one step, holding an arrow repeats its step
// after 400 ms and then every 100 ms.
#pragma once

#include <QWidget>

class QToolButton;

class SpinButton : public QWidget {
    Q_OBJECT
public:
    explicit SpinButton(const QString& name, QWidget* parent = nullptr);

    // The arrows, objectNames "Up" and "Down".
    QToolButton* upArrow() const { return m_up; }
    QToolButton* downArrow() const { return m_down; }

    static constexpr int kRepeatDelay = 400;
    static constexpr int kRepeatInterval = 100;

signals:
    void upClick();
    void downClick();

private:
    QToolButton* m_up;
    QToolButton* m_down;
};
