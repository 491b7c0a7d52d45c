// The About box Form5: product name, version, notice and the maker's
// contact label, which opens the maker's web page.
#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

class TForm5 : public QDialog {
    Q_OBJECT
public:
    // The maker's web page, opened by a click on the contact label.
    static constexpr const char* MakerWebPage = "https://halvern.example.org/";

    // Asks the desktop to open an address; the answer is not looked at.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit TForm5(QWidget* parent = nullptr);

    // About2Click: shows the box, centred on the main window, and leaves it
    // as it is when it is already shown. Not modal.
    void showBox();

    // The desktop's browser by default; tests give their own.
    void setUrlOpener(UrlOpener opener);

    // The controls are built when the box first shows (start-up creates the
    // box but does not show it); this builds them at once.
    void ensureContents();
    // Builds the controls before Qt shows the children, so they show too.
    void setVisible(bool visible) override;

public slots:
    void SpeedButton1Click();
    void Label5Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UrlOpener m_openUrl;
    QFrame* m_imageFrame = nullptr;
    QLabel* m_image1 = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label6 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QFrame* m_bevel1 = nullptr;
    QLabel* m_label5 = nullptr;
    QFrame* m_bevel2 = nullptr;
    QPushButton* m_speedButton1 = nullptr;
};
