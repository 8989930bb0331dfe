// What the floating panels (live view's PTZ and colour, the decoder's channel panels) share:
// their black title bar without minimise and maximise, whose close button only hides the
// panel, and their placement in the middle of the primary screen's available area.
#pragma once

class CDialogTitle;
class QString;
class QWidget;

namespace FloatingPanel {

CDialogTitle* makeTitle(QWidget* panel, const QString& title);
// x = max((W − w) / 2, X), y = max((H − h) / 2, Y) over the primary screen's available area.
void centreOnPrimaryScreen(QWidget* panel);

} // namespace FloatingPanel
