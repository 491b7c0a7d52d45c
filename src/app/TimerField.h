// A field of the Set Timer dialog that the keyboard drives: it takes focus
// (and shows it), Up and Down step it as its arrows do, and typed digits (or
// A and P in the AM/PM field) set it. A screen reader finds a spin box whose
// value is the field's text (and, for the hour and the minute, its number)
// and hears each new value.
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

    Kind kind() const { return m_kind; }
    // The lowest and highest number of the hour or the minute.
    int lowest() const { return m_kind == Kind::Hour ? 1 : 0; }
    int highest() const { return m_kind == Kind::Hour ? 12 : 59; }

    // The field's value; a screen reader hears the new text and, for the
    // hour and the minute, the new number.
    void setText(const QString& text);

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
