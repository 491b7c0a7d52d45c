// The main window's Main -> Report: what the lab saved, in a window of its
// own that stays made once opened.
#include "app/TForm1.h"

#include "app/ReportWindow.h"
#include "app/ShowCentred.h"
#include "schedule/ClockWatch.h"

void TForm1::Report1Click()
{
    auto* window = findChild<ReportWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new ReportWindow([watch = m_clockWatch] { return watch->clock()(); }, this);
    window->refresh();
    showCentred(window);
}
