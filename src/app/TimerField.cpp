// The Set Timer fields.
#include "app/TimerField.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>

namespace {

// What a screen reader finds of a field: a spin box named as the field is
// (the hour, the minute, AM or PM), whose text is its value; the hour and
// the minute give their number and range too, and take a number that a
// screen reader sets.
class TimerFieldAccessible : public QAccessibleWidget,
                             public QAccessibleValueInterface,
                             public QAccessibleTextInterface {
public:
    explicit TimerFieldAccessible(TimerField* field)
        : QAccessibleWidget(field, QAccessible::SpinBox)
    {
    }

    // The cast holds because timerFieldAccessible() builds this interface only for objects whose
    // class name is TimerField.
    TimerField* field() const { return static_cast<TimerField*>(widget()); }
    bool numeric() const { return field()->kind() != TimerField::Kind::HalfDay; }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Each pointer is cast to its own base before it becomes a void*: with several base
        // classes their addresses differ, and the caller casts straight back to the interface it
        // asked for. The AM/PM field offers its text but no number.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::ValueInterface && numeric())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return field()->text();
        return QAccessibleWidget::text(t);
    }

    // The value.
    QVariant currentValue() const override { return field()->text().toInt(); }
    void setCurrentValue(const QVariant& value) override
    {
        const int number = value.toInt();
        // A number out of range is dropped, not clamped: 13 for the hour leaves the field as it
        // was.
        if (!numeric() || number < field()->lowest() || number > field()->highest())
            return;
        // The same forms as typeDigit() writes: 7 becomes "7" in the hour and "07" in the minute.
        field()->setText(field()->kind() == TimerField::Kind::Hour
                             ? QString::number(number)
                             : QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')));
    }
    QVariant maximumValue() const override { return field()->highest(); }
    QVariant minimumValue() const override { return field()->lowest(); }
    QVariant minimumStepSize() const override { return 1; }

    // The text: the value as the field shows it, with nothing to select.
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        return field()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(field()->text().size()); }
    QRect characterRect(int offset) const override
    {
        // The text is centred in the field.
        const QString value = field()->text();
        const QFontMetrics metrics = field()->fontMetrics();
        const QRect inside = field()->contentsRect();
        // Half of the spare width lies left of the text: 60 pixels inside and a text of 16 put its
        // start 22 from the inner edge. The character then begins after the width of the text
        // before it.
        const int left = inside.left() + (inside.width() - metrics.horizontalAdvance(value)) / 2;
        const int x = left + metrics.horizontalAdvance(value.left(offset));
        const int width = metrics.horizontalAdvance(value.mid(offset, 1));
        const int top = inside.top() + (inside.height() - metrics.height()) / 2;
        // Accessibility rectangles are in screen coordinates, hence mapToGlobal().
        return QRect(field()->mapToGlobal(QPoint(x, top)), QSize(width, metrics.height()));
    }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }
};

// Qt asks each installed factory in turn; nullptr leaves the object to the others, so other
// widgets keep their usual interface.
QAccessibleInterface* timerFieldAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("TimerField") && object && object->isWidgetType())
        return new TimerFieldAccessible(static_cast<TimerField*>(object));
    return nullptr;
}

} // namespace

TimerField::TimerField(Kind kind, const char* name, const char* text, QWidget* parent)
    : QLabel(QLatin1String(text), parent), m_kind(kind)
{
    // The static initializer runs with the first field made, so the factory is in place before a
    // field can be asked for its interface, and later fields do not install it again.
    static const bool accessible = [] {
        QAccessible::installFactory(timerFieldAccessible);
        return true;
    }();
    (void)accessible;
    setObjectName(QLatin1String(name));
    // A plain label takes no focus; without this policy neither Tab nor a click would bring key
    // events here.
    setFocusPolicy(Qt::StrongFocus);
}

void TimerField::setText(const QString& text)
{
    // An unchanged text ends here, so it sends no event. QLabel::setText() is not virtual: a call
    // through a QLabel pointer would skip the value event below.
    if (text == QLabel::text())
        return;
    // The label tells of its new text itself; the number is the spin box's.
    QLabel::setText(text);
    if (m_kind != Kind::HalfDay && QAccessible::isActive()) {
        QAccessibleValueChangeEvent change(this, text.toInt());
        QAccessible::updateAccessibility(&change);
    }
}

void TimerField::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Plus) {
        // A step ends the number being typed, so the next digit starts afresh. The field only
        // emits the signal; its own text is left to whoever is connected.
        m_typed.clear();
        emit stepUp();
    } else if (key == Qt::Key_Down || key == Qt::Key_Minus) {
        m_typed.clear();
        emit stepDown();
    } else if (m_kind == Kind::HalfDay && (key == Qt::Key_A || key == Qt::Key_P)) {
        setText(key == Qt::Key_A ? QStringLiteral("AM") : QStringLiteral("PM"));
    } else if (m_kind != Kind::HalfDay && key >= Qt::Key_0 && key <= Qt::Key_9 &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Key_0 to Key_9 are consecutive, so the difference is the digit. Digits with Ctrl or Alt
        // held do not come here but go on to the label.
        typeDigit(key - Qt::Key_0);
    } else {
        // Returning before accept() lets keys the field does not use, such as Escape, travel on to
        // the dialog.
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
    // The timer is invalid until the first digit has been typed.
    if (!m_sinceTyped.isValid() || m_sinceTyped.elapsed() > kTypingPause)
        typed.clear();
    typed += QString::number(digit);
    // In the hour, 1 then 2 gives 12, but 1 then 3 would be 13 and so starts again as 3. The
    // length check is for leading zeros: 0, 5, 3 in the minute reads as 53, which is in range, yet
    // the third digit begins a new number.
    if (typed.size() > 2 || typed.toInt() > highest)
        typed = QString::number(digit);
    // Restarted at each digit, so the pause counts from the latest one.
    m_sinceTyped.start();
    m_typed = typed;
    const int value = typed.toInt();
    if (m_kind == Kind::Hour) {
        // A 0 leaves the shown hour alone but stays in m_typed, so 0 then 7 reads as 07 and sets
        // "7".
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
    // Drawn after the label, so the ring lies over its picture or text.
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
    painter.drawRect(rect().adjusted(3, 3, -3, -3));
}

void TimerField::focusInEvent(QFocusEvent* event)
{
    // Digits typed before the field lost focus must not join those typed after it returns, even
    // within the pause.
    m_typed.clear();
    QLabel::focusInEvent(event);
    update();
}

void TimerField::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    // Repaints without the ring, which paintEvent() draws only while the field has focus.
    update();
}

void TimerField::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QLabel::mousePressEvent(event);
}
