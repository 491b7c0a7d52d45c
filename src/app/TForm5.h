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

public slots:
    void SpeedButton1Click();
    void Label5Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UrlOpener m_openUrl;
    QFrame* m_imageFrame;
    QLabel* m_image1;
    QLabel* m_label1;
    QLabel* m_label6;
    QLabel* m_label2;
    QLabel* m_label3;
    QFrame* m_bevel1;
    QLabel* m_label5;
    QFrame* m_bevel2;
    QPushButton* m_speedButton1;
};
