// A field of the Set Timer dialog that the keyboard drives: it takes focus
// (and shows it), Up and Down step it as its arrows do, and typed digits (or
// A and P in the AM/PM field) set it.
#pragma once

#include <QElapsedTimer>
#include <QLabel>

class TimerField : public QLabel {
    Q_OBJECT
public:
    enum class Kind {
        Hour,    // 1..12, no leading zero
        Minute,  // 00..59, two digits
        HalfDay, // AM or PM
    };

    TimerField(Kind kind, const char* name, const char* text, QWidget* parent);

    // Digits typed within this time of each other make one number.
    static constexpr int kTypingPause = 1000;

signals:
    void stepUp();
    void stepDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void typeDigit(int digit);

    Kind m_kind;
    QString m_typed;
    QElapsedTimer m_sinceTyped;
};
