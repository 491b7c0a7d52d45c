// The Set Timer fields.
#include "app/TimerField.h"

#include <QKeyEvent>
#include <QPainter>

TimerField::TimerField(Kind kind, const char* name, const char* text, QWidget* parent)
    : QLabel(QLatin1String(text), parent), m_kind(kind)
{
    setObjectName(QLatin1String(name));
    setFocusPolicy(Qt::StrongFocus);
}

void TimerField::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Plus) {
        m_typed.clear();
        emit stepUp();
    } else if (key == Qt::Key_Down || key == Qt::Key_Minus) {
        m_typed.clear();
        emit stepDown();
    } else if (m_kind == Kind::HalfDay && (key == Qt::Key_A || key == Qt::Key_P)) {
        setText(key == Qt::Key_A ? QStringLiteral("AM") : QStringLiteral("PM"));
    } else if (m_kind != Kind::HalfDay && key >= Qt::Key_0 && key <= Qt::Key_9 &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        typeDigit(key - Qt::Key_0);
    } else {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
}

// A digit joins the one typed before when it came soon after and the number
// stays in range; otherwise it begins a new number. An hour of 0 is no hour.
void TimerField::typeDigit(int digit)
{
    const int highest = m_kind == Kind::Hour ? 12 : 59;
    QString typed = m_typed;
    if (!m_sinceTyped.isValid() || m_sinceTyped.elapsed() > kTypingPause)
        typed.clear();
    typed += QString::number(digit);
    if (typed.size() > 2 || typed.toInt() > highest)
        typed = QString::number(digit);
    m_sinceTyped.start();
    m_typed = typed;
    const int value = typed.toInt();
    if (m_kind == Kind::Hour) {
        if (value >= 1)
            setText(QString::number(value));
    } else {
        setText(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')));
    }
}

void TimerField::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
    painter.drawRect(rect().adjusted(3, 3, -3, -3));
}

void TimerField::focusInEvent(QFocusEvent* event)
{
    m_typed.clear();
    QLabel::focusInEvent(event);
    update();
}

void TimerField::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}

void TimerField::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QLabel::mousePressEvent(event);
}
