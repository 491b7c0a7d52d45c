// The arrow pair.
#include "app/SpinButton.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Stacks two small tool buttons, up above down, and passes their clicks on as upClick() and
// downClick(). Both arrows get the same set-up from makeArrow(), and no value is kept here: the
// receiver of the signals does the stepping.
QToolButton* makeArrow(const char* name, Qt::ArrowType arrow, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    // Qt emits clicked() at each repeat, so holding needs no timer here: repeats come at 400 ms,
    // 500 ms, 600 ms and so on.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(SpinButton::kRepeatDelay);
    button->setAutoRepeatInterval(SpinButton::kRepeatInterval);
    // A click on an arrow leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    button->setMinimumSize(13, 8);
    return button;
}

} // namespace

SpinButton::SpinButton(const QString& name, QWidget* parent)
    : QWidget(parent), m_up(makeArrow("Up", Qt::UpArrow, this)),
      m_down(makeArrow("Down", Qt::DownArrow, this))
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    // The pair's own name says which value the arrows step.
    m_up->setAccessibleName(tr("Up"));
    m_up->setAccessibleDescription(tr("One step up; held down, it repeats"));
    m_down->setAccessibleName(tr("Down"));
    m_down->setAccessibleDescription(tr("One step down; held down, it repeats"));
    connect(m_up, &QToolButton::clicked, this, &SpinButton::upClick);
    connect(m_down, &QToolButton::clicked, this, &SpinButton::downClick);
}
