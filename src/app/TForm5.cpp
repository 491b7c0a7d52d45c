// The About box.
#include "app/TForm5.h"

#include "app/Artwork.h"
#include "app/ShowCentred.h"
#include "app/skins/Skins.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

namespace {

// Sizes the label to its text in the font it has now. A caller that changes the font afterwards
// must call adjustSize again, or the label keeps the old measure.
QLabel* textLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

QFrame* sunkenFrame(QWidget* parent, const char* name, int shape, int x, int y, int w, int h)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(shape | QFrame::Sunken);
    frame->setGeometry(x, y, w, h);
    return frame;
}

// Changes a copy of the widget's own font, so family and style stay. The size is in pixels because
// the box is a fixed 289 by 171.
void setFontSize(QWidget* widget, int pixels, bool bold)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace

TForm5::TForm5(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    Artwork::load();
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(tr("About Halvern"));
    setFixedSize(289, 171);
    setModal(false);
    // Silver unless a skin paints the dialog.
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    setPalette(silver);
    setAutoFillBackground(true);
}

void TForm5::setVisible(bool visible)
{
    // Each show dresses the box again, while the controls are built once. Hiding builds nothing
    // and keeps what is there.
    if (visible) {
        Skins::dress(this);
        ensureContents();
    }
    QDialog::setVisible(visible);
}

void TForm5::ensureContents()
{
    // The OK button is the last control made, so once it is set all the others exist as well.
    if (m_speedButton1)
        return;
    m_imageFrame = sunkenFrame(this, "Bevel3", QFrame::Panel, 6, 6, 116, 155);
    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    // The picture is made after its frame and so lies on top of it. It spans x 7 to 119 inside the
    // frame's 6 to 121, which leaves one column of the frame to be seen at the left and two at the
    // right.
    m_image1->setGeometry(7, 6, 113, 155);
    // The picture is larger than its box: centred, only its middle shows.
    m_image1->setAlignment(Qt::AlignCenter);
    m_image1->setPixmap(Artwork::picture(QStringLiteral("pictures/about")));

    m_label1 = textLabel(this, "Label1", QStringLiteral("Halvern"), 171, 6);
    setFontSize(m_label1, 13, true);
    // The label was measured in the font it was made with; the larger bold one needs a new
    // measure.
    m_label1->adjustSize();
    m_label6 = textLabel(this, "Label6", tr("Remote PC Shutdown Utility"), 141, 23);
    m_label2 = textLabel(this, "Label2", tr("Version 3.5 Build 26"), 159, 40);
    m_label3 = textLabel(this, "Label3", tr("Free software, no warranty."), 139, 58);
    setFontSize(m_label3, 9, false);
    m_label3->adjustSize();
    m_bevel1 = sunkenFrame(this, "Bevel1", QFrame::HLine, 134, 75, 147, 3);

    m_label5 = textLabel(this, "Label5", QStringLiteral("halvern.example.org"), 136, 92);
    // Navy and bold; a skin may give the contact label its own colour.
    QPalette navy = m_label5->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    m_label5->setPalette(navy);
    setFontSize(m_label5, 10, true);
    m_label5->adjustSize();
    m_label5->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the dialog watches the label's events and finds the click
    // in eventFilter.
    m_label5->installEventFilter(this);
    m_bevel2 = sunkenFrame(this, "Bevel2", QFrame::HLine, 133, 121, 148, 3);

    m_speedButton1 = new QPushButton(tr("OK"), this);
    m_speedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    m_speedButton1->setGeometry(165, 135, 75, 25);
    m_speedButton1->setDefault(true);
    connect(m_speedButton1, &QPushButton::clicked, this, &TForm5::SpeedButton1Click);

    // What a screen reader says for the picture, the lines and the link; the
    // labels and the button are named by their texts.
    m_imageFrame->setAccessibleName(tr("Picture frame"));
    m_image1->setAccessibleName(tr("Picture"));
    m_image1->setAccessibleDescription(tr("A row of PCs wired to one power switch"));
    m_bevel1->setAccessibleName(tr("Line"));
    m_bevel1->setAccessibleDescription(tr("Between the notice and the web page"));
    m_bevel2->setAccessibleName(tr("Line"));
    m_bevel2->setAccessibleDescription(tr("Between the web page and OK"));
    m_label5->setAccessibleDescription(tr("The maker's web page: a click opens it in the browser"));
}

void TForm5::showBox()
{
    showCentred(this, WhenShown::Leave);
}

// The opener must be callable: Label5Click calls it without a test, and an empty std::function
// would throw there.
void TForm5::setUrlOpener(UrlOpener opener)
{
    m_openUrl = std::move(opener);
}

// Only hides: the box and its controls stay for the next show.
void TForm5::SpeedButton1Click()
{
    hide();
}

void TForm5::Label5Click()
{
    // A browser that cannot be started shows nothing.
    (void)m_openUrl(QUrl(QString::fromLatin1(MakerWebPage)));
}

// Turns a left button release on the contact label into a click. Qt sends the release to the
// widget that was pressed, even when the pointer has left it, so the position is tested too:
// pressing the label and letting go outside opens nothing. The position is in the label's own
// coordinates, as rect() is. A handled click goes no further; all else takes QDialog's way.
bool TForm5::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_label5 && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            m_label5->rect().contains(mouse->position().toPoint())) {
            Label5Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
