/*
 * Builds a round pad from nine command buttons of equal geometry, each masked to its own polygon.
 * The polygons come from points on two circles around kCentre, so neighbouring sectors share their
 * edge vertices. A click on a sector passes its command code and state on through the pad's own
 * clicked signal.
 */
#include "liveview/CPTZButtons.h"

#include "liveview/CCommandButton.h"
#include "ground/PtzCommands.h"

#include <QRegion>

#include <cmath>

namespace {
// The pad's command code for each direction, clockwise from the top.
constexpr int kDirectionCodes[8] = {PtzCommands::Up,        PtzCommands::RightUp, PtzCommands::Right,
                                    PtzCommands::RightDown, PtzCommands::Down,    PtzCommands::LeftDown,
                                    PtzCommands::Left,      PtzCommands::LeftUp};
} // namespace

QPoint CPTZButtons::vertex(int radius, int m)
{
    // The double modulo brings negative m into range: sector 0 asks for m = -1, which becomes 15,
    // or 337.5°.
    const double step = 3.1415927 / 8;
    const double angle = ((m % 16 + 16) % 16) * step;
    return {kCentre + static_cast<int>(std::lround(radius * std::sin(angle))),
            kCentre - static_cast<int>(std::lround(radius * std::cos(angle)))};
}

QPolygon CPTZButtons::sector(int direction)
{
    // Direction 1 gives m = 2, so its sector runs from 22.5° to 67.5°. The inner points go
    // backwards to close the outline without crossing.
    const int m = direction * 2;
    return QPolygon({vertex(kOuterRadius, m - 1), vertex(kOuterRadius, m), vertex(kOuterRadius, m + 1),
                     vertex(kInnerRadius, m + 1), vertex(kInnerRadius, m), vertex(kInnerRadius, m - 1)});
}

QPolygon CPTZButtons::centre()
{
    QPolygon polygon;
    for (int m = 0; m < 16; ++m)
        polygon << vertex(kInnerRadius, m);
    return polygon;
}

CPTZButtons::CPTZButtons(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PtzButtons"));
    setFixedSize(kWidth, kHeight);
    auto add = [this](const QPolygon& shape, int code) {
        auto* button = new CCommandButton(this);
        button->setObjectName(QStringLiteral("PtzButtons"));
        button->setGeometry(0, 0, kWidth, kHeight);
        button->setMask(QRegion(shape, Qt::OddEvenFill));
        button->setFocusPolicy(Qt::NoFocus);
        button->setCommand(code);
        connect(button, &CCommandButton::clicked, this, &CPTZButtons::clicked);
        m_buttons << button;
        return button;
    };
    for (int direction = 0; direction < 8; ++direction)
        add(sector(direction), kDirectionCodes[direction]);
    // The disabled centre is still appended to m_buttons, as its last entry.
    add(centre(), 0)->setEnabled(false);
}
