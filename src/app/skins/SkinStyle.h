// The main window's skin, drawn by a style from the values of the skin's
// style sheet. The main window is the one every start shows: Qt's style sheet
// engine would cost it milliseconds and more than a megabyte before its first
// paint, so its controls, menu bar and tool tips are drawn here with the
// sheet's colours, gradients, borders and radii. The other windows and the
// menus, built when they first open, carry the sheet itself (Skins::dress).
#pragma once

#include <QBrush>
#include <QColor>
#include <QProxyStyle>
#include <QString>

class SkinStyle : public QProxyStyle {
public:
    explicit SkinStyle(const QString& sheet);

    void polish(QWidget* widget) override;
    // The program's palette: the links (the help, a label's link) in the
    // sheet's colour of a link, which the sheet itself cannot give them.
    void polish(QPalette& palette) override;
    using QProxyStyle::polish;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

private:
    struct Box {
        QBrush fill;
        QColor border;
        int radius = 0;
    };
    void drawBox(QPainter* painter, const QRectF& rect, const Box& box) const;
    void drawIndicator(const QStyleOption* option, QPainter* painter) const;
    void drawToolButton(const QStyleOptionComplex* option, QPainter* painter,
                        const QWidget* widget) const;
    void drawProgressBar(const QStyleOption* option, QPainter* painter) const;
    void drawSunkenPanel(const QStyleOption* option, QPainter* painter) const;

    QBrush m_window;
    QColor m_text;
    QColor m_disabledText;
    QColor m_toolTipText, m_toolTipBase, m_toolTipBorder;
    int m_toolButtonRadius = 0;
    Box m_toolButtonHover, m_toolButtonPressed;
    QColor m_toolButtonPressedText;
    Box m_indicator, m_indicatorDisabled;
    bool m_lightCheck = false;
    QColor m_listBase, m_listText, m_listBorder, m_listHighlight, m_listHighlightedText;
    Box m_progressGroove, m_progressChunk;
    int m_progressPadding = 0, m_chunkWidth = 0, m_chunkMargin = 0;
    QBrush m_statusBar;
    QColor m_statusBarLine;
    QBrush m_menuBar;
    QColor m_menuBarLine, m_menuBarItemText;
    QBrush m_menuBarItem;
    QColor m_panelDark, m_panelLight;
    QColor m_link;
    int m_panelRadius = 0;
};
