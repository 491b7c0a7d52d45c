// The Set Timer dialog.
#include "app/TForm6.h"

#include "app/ShowCentred.h"
#include "app/SpinButton.h"
#include "app/TimerField.h"
#include "app/skins/Skins.h"
#include "errors/ErrorReport.h"
#include "schedule/SetTime.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace {

// Makes one of the three value boxes: bold black text, centred on white in a sunken frame. The
// text given here is shown until setFields puts another in its place.
TimerField* valueField(TimerField::Kind kind, const char* name, const char* text, QWidget* parent)
{
    auto* field = new TimerField(kind, name, text, parent);
    field->setAlignment(Qt::AlignCenter);
    field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without this the Window colour set below would not be painted behind the text.
    field->setAutoFillBackground(true);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    field->setPalette(palette);
    QFont font = field->font();
    font.setBold(true);
    field->setFont(font);
    return field;
}

// Networked computers on a blue and orange gradient, until the artwork is set.
QPixmap drawnPicture(const QSize& size)
{
    // A new pixmap holds undefined pixels; the gradient fill must cover all of it before anything
    // is drawn on top.
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(0x1f, 0x4e, 0xa8));
    gradient.setColorAt(1, QColor(0xf0, 0x8a, 0x24));
    painter.fillRect(picture.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = size.width();
    painter.setPen(QPen(Qt::white, 1));
    // The cable comes first, so that the screens drawn later cover it and it shows only between
    // them.
    painter.drawLine(w / 2, 8, w / 2, size.height() - 8);
    for (int i = 0; i < 3; ++i) {
        // Multiplies before it divides, so the rounding does not add up. For a height of 74 the
        // three tops are 6, 26 and 47; the last one's foot, 15 lower and 3 high, still ends well
        // inside the picture.
        const int y = 6 + i * (size.height() - 12) / 3;
        const QRect screen(w / 2 - 10, y, 20, 13);
        painter.setBrush(QColor(0xe8, 0xee, 0xf6));
        painter.setPen(QPen(QColor(0x20, 0x20, 0x30), 1));
        painter.drawRect(screen);
        // Leaves a pale rim round the blue: the 20 by 13 screen gives an inner area of 15 by 8.
        painter.fillRect(screen.adjusted(3, 3, -2, -2), QColor(0x4a, 0x90, 0xd9));
        painter.drawRect(QRect(w / 2 - 6, y + 15, 12, 3));
    }
    return picture;
}

} // namespace

TForm6::TForm6(QWidget* mainWindow) : QDialog(mainWindow)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(tr("Set Timer"));
    // Setting window flags hides a window that is shown, so this belongs here, before the first
    // show.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(189, 84);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    setPalette(palette);
}

void TForm6::ensureContents()
{
    // The picture label is the first control made. Open, setFields and setPicture may each come
    // first, and whichever does builds the controls; later calls end here.
    if (m_image)
        return;
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_image->setGeometry(4, 4, 41, 76);
    // The plain box frame takes one pixel on each side, so 39 by 74 fills the 41 by 76 label
    // exactly.
    m_image->setPixmap(drawnPicture(QSize(39, 74)));

    auto* heading = new QLabel(tr("Auto Halvern At :"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setGeometry(52, 3, 133, 17);

    m_hour = valueField(TimerField::Kind::Hour, "Label2", "12", this);
    m_hour->setGeometry(52, 22, 26, 24);
    // The arrows are needed only in this method, so no member keeps them; the dialog owns them as
    // their parent. Each pair starts where its field ends: 52 + 26 = 78 for the hour.
    auto* hourArrows = new SpinButton(QStringLiteral("SpinButton1"), this);
    hourArrows->setGeometry(78, 22, 14, 24);

    m_minute = valueField(TimerField::Kind::Minute, "Label3", "59", this);
    m_minute->setGeometry(98, 22, 26, 24);
    auto* minuteArrows = new SpinButton(QStringLiteral("SpinButton2"), this);
    minuteArrows->setGeometry(124, 22, 14, 24);

    m_halfDay = valueField(TimerField::Kind::HalfDay, "Label4", "PM", this);
    m_halfDay->setGeometry(144, 22, 28, 24);
    auto* halfDayArrows = new SpinButton(QStringLiteral("SpinButton3"), this);
    halfDayArrows->setGeometry(172, 22, 14, 24);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("SpeedButton1"));
    // Keeps QDialog from making either button the one Enter presses; keyPressEvent chooses between
    // them.
    ok->setAutoDefault(false);
    ok->setGeometry(52, 53, 64, 26);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("SpeedButton2"));
    cancel->setAutoDefault(false);
    cancel->setGeometry(121, 53, 64, 26);

    using ErrorReport::guarded;
    // The handlers can throw, and an exception must not pass through Qt's signal delivery. Any new
    // connection to one of them needs the same wrapper.
    connect(hourArrows, &SpinButton::upClick, this, guarded([this] { SpinButton1UpClick(); }));
    connect(hourArrows, &SpinButton::downClick, this, guarded([this] { SpinButton1DownClick(); }));
    connect(minuteArrows, &SpinButton::upClick, this, guarded([this] { SpinButton2UpClick(); }));
    connect(minuteArrows, &SpinButton::downClick, this,
            guarded([this] { SpinButton2DownClick(); }));
    // Either arrow toggles AM/PM.
    connect(halfDayArrows, &SpinButton::upClick, this, guarded([this] { SpinButton3DownClick(); }));
    connect(halfDayArrows, &SpinButton::downClick, this,
            guarded([this] { SpinButton3DownClick(); }));
    // The keyboard: each field steps as its arrows do.
    const auto keys = [this](TimerField* field, SpinButton* arrows) {
        // Passes the key step on as the arrow's own signal, so that keys and arrows share one
        // handler and one error report.
        connect(field, &TimerField::stepUp, arrows, &SpinButton::upClick);
        connect(field, &TimerField::stepDown, arrows, &SpinButton::downClick);
    };
    keys(m_hour, hourArrows);
    keys(m_minute, minuteArrows);
    keys(m_halfDay, halfDayArrows);
    m_hour->setAccessibleName(tr("Hour"));
    m_hour->setAccessibleDescription(tr("1 to 12: Up, Down or type the hour"));
    m_minute->setAccessibleName(tr("Minute"));
    m_minute->setAccessibleDescription(tr("00 to 59: Up, Down or type the minute"));
    m_halfDay->setAccessibleName(tr("AM or PM"));
    m_halfDay->setAccessibleDescription(tr("Up, Down, A or P"));
    hourArrows->setAccessibleName(tr("Hour up and down"));
    minuteArrows->setAccessibleName(tr("Minute up and down"));
    halfDayArrows->setAccessibleName(tr("AM or PM up and down"));
    heading->setAccessibleName(tr("Auto Halvern At"));
    m_image->setAccessibleName(tr("Picture"));
    hourArrows->setAccessibleDescription(tr("Steps the hour up or down"));
    minuteArrows->setAccessibleDescription(tr("Steps the minute up or down"));
    halfDayArrows->setAccessibleDescription(tr("Either arrow switches between AM and PM"));
    m_image->setAccessibleDescription(tr("Networked computers"));
    m_ok = ok;
    m_cancel = cancel;
    // Each call puts its second widget right after its first, so the calls must follow the wanted
    // order: hour, minute, AM/PM, OK, Cancel.
    setTabOrder(m_hour, m_minute);
    setTabOrder(m_minute, m_halfDay);
    setTabOrder(m_halfDay, ok);
    setTabOrder(ok, cancel);
    connect(ok, &QPushButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(cancel, &QPushButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
}

void TForm6::setVisible(bool visible)
{
    if (visible) {
        Skins::dress(this);
        ensureContents();
    }
    QDialog::setVisible(visible);
}

void TForm6::Open()
{
    ensureContents();
    // Has to be asked before showCentred, after which the dialog is visible in any case. When it
    // was already open, the focus stays where the user left it.
    const bool wasShown = isVisible();
    showCentred(this);
    // The keyboard begins at the hour.
    if (!wasShown)
        m_hour->setFocus(Qt::OtherFocusReason);
    // Comes last, so that a file that cannot be read still leaves an open dialog. At the first
    // Open the fields then show 12, 59 and PM, the texts they were built with.
    setFields(TimerFile::read());
}

// Enter is OK, on Cancel too it is Cancel; Escape is Cancel. Both run as a
// click does, through the error report.
void TForm6::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        (focusWidget() == m_cancel ? m_cancel : m_ok)->click();
    } else if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_cancel->click();
    } else {
        // QDialog decides itself whether it accepts such a key, so the accept below is passed by.
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Gives the texts as they stand, unchecked. Before the controls are built there is nothing to
// read, and the result is an empty TimerFields.
TimerFields TForm6::fields() const
{
    if (!m_hour)
        return {};
    return {m_hour->text(), m_minute->text(), m_halfDay->text()};
}

void TForm6::setFields(const TimerFields& fields)
{
    ensureContents();
    m_hour->setText(fields.hour);
    m_minute->setText(fields.minute);
    m_halfDay->setText(fields.halfDay);
}

// The field's text is the only place the value is kept: each step reads it, asks SetTime for the
// neighbour and writes that back. A step changes its own field alone, so the minute's arrows never
// move the hour.
void TForm6::SpinButton1UpClick()
{
    m_hour->setText(SetTime::nextHour(m_hour->text()));
}
void TForm6::SpinButton1DownClick()
{
    m_hour->setText(SetTime::previousHour(m_hour->text()));
}
void TForm6::SpinButton2UpClick()
{
    m_minute->setText(SetTime::nextMinute(m_minute->text()));
}
void TForm6::SpinButton2DownClick()
{
    m_minute->setText(SetTime::previousMinute(m_minute->text()));
}
// With two values, up and down come to the same, so this one handler serves both arrows.
void TForm6::SpinButton3DownClick()
{
    m_halfDay->setText(SetTime::toggledHalfDay(m_halfDay->text()));
}

void TForm6::SpeedButton1Click()
{
    // Writes before it hides: when the write throws, the dialog stays open with the user's time
    // still in it.
    TimerFile::write(fields());
    hide();
}

// The fields keep what was entered and dropped; the next Open overwrites them from the file.
void TForm6::SpeedButton2Click()
{
    hide();
}

void TForm6::setPicture(const QPixmap& picture)
{
    ensureContents();
    // Scales until the whole area inside the frame is covered, keeping the proportions; what
    // sticks out is not shown. A picture of 100 by 100 becomes 74 by 74, of which the label shows
    // 39 columns.
    m_image->setPixmap(picture.scaled(m_image->contentsRect().size(),
                                      Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
}
