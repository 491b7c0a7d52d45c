// Tests of the About box TForm5 through the real dialog.
#include "app/TForm5.h"
#include "app/skins/Skins.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// Drives the real TForm5 with real clicks and compares its window flags, geometry, texts and
// picture with fixed numbers. Each test gets a new owner window and a new box from init(), and
// cleanup() removes both, so no test sees a box that another has moved or shown. The box's link
// opener is replaced by one that notes the address in m_opened and reports failure, so no browser
// is started and the failing path is the one tested. Tests that depend on the shown window call
// showBox() and wait for exposure first.
class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void window();
    void controls_data();
    void controls();
    void textsFitTheirBox();
    void picture();
    void showBoxIsNotModalAndKeepsAShownBox();
    void okAndCloseHideTheBox();
    void contactLabelOpensTheWebPage();

private:
    QWidget* m_owner = nullptr;
    TForm5* m_box = nullptr;
    QList<QUrl> m_opened;
};

void TestAboutBox::init()
{
    // The skin is set before the widgets exist, so that the sizes and places are measured under
    // one known look.
    Skins::apply(QStringLiteral("MacMetal (internal)"));
    m_owner = new QWidget;
    m_owner->setGeometry(100, 100, 280, 377);
    m_owner->show();
    m_box = new TForm5(m_owner);
    // controls() and picture() look up child widgets without showing the box, so its contents must
    // exist by now.
    m_box->ensureContents();
    m_opened.clear();
    m_box->setUrlOpener([this](const QUrl& url) {
        m_opened << url;
        return false; // as if no browser could be started
    });
}

void TestAboutBox::cleanup()
{
    // The box is a child of the owner and is deleted with it; deleting m_box as well would free it
    // twice.
    delete m_owner;
    m_owner = nullptr;
    m_box = nullptr;
}

void TestAboutBox::window()
{
    QCOMPARE(m_box->windowTitle(), QStringLiteral("About Halvern"));
    QCOMPARE(m_box->size(), QSize(289, 171));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(m_box->minimumSize(), m_box->maximumSize());
    QVERIFY(m_box->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(m_box->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(m_box->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(m_box->windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(!m_box->isModal());
    // ensureContents() has run in init(), so this also checks that building the contents does not
    // show the box.
    QVERIFY(!m_box->isVisible());
}

void TestAboutBox::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("product name") << "Label1"
                                  << "Halvern" << QPoint(171, 6);
    QTest::newRow("what it is") << "Label6"
                                << "Remote PC Shutdown Utility" << QPoint(141, 23);
    QTest::newRow("version") << "Label2"
                             << "Version 3.5 Build 26" << QPoint(159, 40);
    QTest::newRow("notice") << "Label3"
                            << "Free software, no warranty." << QPoint(139, 58);
    QTest::newRow("contact") << "Label5"
                             << "halvern.example.org" << QPoint(136, 92);
}

void TestAboutBox::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QPoint, place);
    auto* label = m_box->findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), place);
}

void TestAboutBox::textsFitTheirBox()
{
    m_box->showBox();
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    for (auto* label : m_box->findChildren<QLabel*>()) {
        // The picture is a QLabel too, but it is meant to be cut: its pixmap is 165 wide in a
        // label of 113, so the width check below would fail.
        if (label->objectName() == QLatin1String("Image1"))
            continue;
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        // right() is the last column inside the label, so in a box 289 wide it may be 288 at most.
        QVERIFY2(label->geometry().right() < m_box->width(), qPrintable(label->objectName()));
    }
    auto* ok = m_box->findChild<QPushButton*>(QStringLiteral("SpeedButton1"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->geometry(), QRect(165, 135, 75, 25));
    // The two sunken lines and the frame around the picture.
    const QList<std::pair<QString, QRect>> frames = {
        {QStringLiteral("Bevel1"), QRect(134, 75, 147, 3)},
        {QStringLiteral("Bevel2"), QRect(133, 121, 148, 3)},
        {QStringLiteral("Bevel3"), QRect(6, 6, 116, 155)},
    };
    for (const auto& [name, rect] : frames) {
        auto* frame = m_box->findChild<QFrame*>(name);
        QVERIFY2(frame, qPrintable(name));
        QCOMPARE(frame->geometry(), rect);
        QCOMPARE(frame->frameShadow(), QFrame::Sunken);
    }
}

void TestAboutBox::picture()
{
    auto* image = m_box->findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(image);
    QCOMPARE(image->geometry(), QRect(7, 6, 113, 155));
    // The SVG picture loads at its own size; only its middle shows.
    const QPixmap picture = image->pixmap();
    QVERIFY(!picture.isNull());
    // In a label of 113 by 155, the centred picture loses 26 columns on each side and 65 rows in
    // all at top and bottom.
    QCOMPARE(picture.size(), QSize(165, 220));
    // Stored compressed: what comes out is the picture, not blank bytes.
    const QImage pixels = picture.toImage();
    int drawn = 0;
    // Looking at every fourth pixel both ways gives 42 columns by 55 rows, 2310 samples, of which
    // more than 100 must not be fully transparent.
    for (int y = 0; y < pixels.height(); y += 4)
        for (int x = 0; x < pixels.width(); x += 4)
            drawn += qAlpha(pixels.pixel(x, y)) > 0;
    QVERIFY2(drawn > 100, qPrintable(QString::number(drawn)));
    QCOMPARE(image->alignment(), Qt::AlignCenter);
}

void TestAboutBox::showBoxIsNotModalAndKeepsAShownBox()
{
    m_box->showBox();
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    QVERIFY(m_box->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Centred on the main window, give or take the platform's frame.
    QVERIFY(
        (m_box->frameGeometry().center() - m_owner->frameGeometry().center()).manhattanLength() <=
        4);
    // A place far from the centre, so a second showBox() that centred the box again would be
    // noticed. The position is read back because the platform may adjust the move.
    m_box->move(3, 4);
    const QPoint moved = m_box->pos();
    m_box->showBox();
    QCOMPARE(m_box->pos(), moved);
    QVERIFY(m_box->isVisible());
}

void TestAboutBox::okAndCloseHideTheBox()
{
    // Becomes null if the box is destroyed, which lets the test check that closing only hid it
    // before m_box is used again.
    QPointer<TForm5> box = m_box;
    m_box->showBox();
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    QTest::mouseClick(m_box->findChild<QPushButton*>(QStringLiteral("SpeedButton1")),
                      Qt::LeftButton);
    QVERIFY(!m_box->isVisible());
    m_box->showBox();
    QVERIFY(m_box->isVisible());
    m_box->close();
    QCoreApplication::processEvents();
    QVERIFY(box);
    QVERIFY(!m_box->isVisible());
    QVERIFY(m_opened.isEmpty());
}

void TestAboutBox::contactLabelOpensTheWebPage()
{
    m_box->showBox();
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    auto* contact = m_box->findChild<QLabel*>(QStringLiteral("Label5"));
    QVERIFY(contact);
    QVERIFY(contact->font().bold());
    QTest::mouseClick(contact, Qt::LeftButton);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(QString::fromLatin1(TForm5::MakerWebPage))});
    // The opener failed: nothing else shows, the box stays as it was.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(m_box->isVisible());
    // Other labels and the right button open nothing.
    QTest::mouseClick(contact, Qt::RightButton);
    // The count stays at the one address of the left click above, so neither of these two clicks
    // reached the opener.
    QTest::mouseClick(m_box->findChild<QLabel*>(QStringLiteral("Label2")), Qt::LeftButton);
    QCOMPARE(m_opened.size(), 1);
}

QTEST_MAIN(TestAboutBox)
#include "TestAboutBox.moc"
