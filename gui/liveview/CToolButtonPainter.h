// One shared event filter that paints the tool buttons it is installed on from a style option
// of its own: checked buttons are drawn On and Selected, pressed ones Sunken with AutoRaise, so
// the tiles' bar buttons show their state on any style.
#pragma once

#include <QObject>

class QStyleOptionToolButton;
class QToolButton;

class CToolButtonPainter : public QObject
{
    Q_OBJECT
public:
    static CToolButtonPainter* instance();
    static void release();
    // The option the filter paints `button` with.
    static void initStyleOption(const QToolButton* button, QStyleOptionToolButton* option);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CToolButtonPainter() = default;
    static CToolButtonPainter* s_instance;
};
