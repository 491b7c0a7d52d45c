// Widths of boxes for their titles.
#include "app/BoxWidth.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>

namespace BoxWidth {

int forTitle(const QWidget& box)
{
    QFont font = box.font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarButtons;
}

void fitTitle(QMessageBox& box)
{
    // A message box takes the width of its layout and ignores a minimum
    // width of its own; a spacer across the layout's columns sets the width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width = forTitle(box) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void fitTitle(QDialog& box)
{
    box.setMinimumWidth(std::max(box.minimumWidth(), forTitle(box)));
}

} // namespace BoxWidth
