/*
 * Draws tool buttons in place of their own paint code: as an event filter it catches a button's
 * paint event, builds a style option from the button's current state and has the style draw it.
 * One shared object, made on first request, does this and keeps no data about the buttons.
 */
#include "liveview/CToolButtonPainter.h"

#include <QAction>
#include <QEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

CToolButtonPainter* CToolButtonPainter::s_instance = nullptr;

CToolButtonPainter* CToolButtonPainter::instance()
{
    if (!s_instance)
        s_instance = new CToolButtonPainter;
    return s_instance;
}

void CToolButtonPainter::release()
{
    // Qt drops a deleted filter from the objects it watched, so those buttons paint themselves
    // again; an object made by a later instance() must be installed anew.
    delete s_instance;
    s_instance = nullptr;
}

void CToolButtonPainter::initStyleOption(const QToolButton* button, QStyleOptionToolButton* option)
{
    option->initFrom(button);
    option->iconSize = button->iconSize();
    option->text = button->text();
    option->icon = button->icon();
    option->arrowType = button->arrowType();
    // A pressed button counts as auto-raise even where its own autoRaise() is off.
    if (button->isDown())
        option->state |= QStyle::State_Sunken | QStyle::State_AutoRaise;
    if (button->isChecked())
        option->state |= QStyle::State_On | QStyle::State_Selected;
    if (button->autoRaise())
        option->state |= QStyle::State_AutoRaise;
    if (!button->isChecked() && !button->isDown())
        option->state |= QStyle::State_Raised;

    option->subControls = QStyle::SC_ToolButton;
    option->activeSubControls = QStyle::SC_None;
    option->features = QStyleOptionToolButton::None;
    if (button->popupMode() == QToolButton::MenuButtonPopup) {
        option->subControls |= QStyle::SC_ToolButtonMenu;
        option->features |= QStyleOptionToolButton::MenuButtonPopup;
    }
    if (button->isDown()) {
        option->state |= QStyle::State_Sunken;
        option->activeSubControls |= QStyle::SC_ToolButton;
    }
    if (button->arrowType() != Qt::NoArrow)
        option->features |= QStyleOptionToolButton::Arrow;
    if (button->popupMode() == QToolButton::DelayedPopup)
        option->features |= QStyleOptionToolButton::PopupDelay;

    Qt::ToolButtonStyle style = button->toolButtonStyle();
    // The checks below compare concrete styles, so "follow the style" is resolved first.
    if (style == Qt::ToolButtonFollowStyle)
        style =
            static_cast<Qt::ToolButtonStyle>(button->style()->styleHint(QStyle::SH_ToolButtonStyle, option, button));
    if (style == Qt::ToolButtonTextBesideIcon && button->defaultAction()
        && button->defaultAction()->priority() < QAction::NormalPriority)
        style = Qt::ToolButtonIconOnly;
    option->toolButtonStyle = style;
    // With neither icon nor arrow, text wins over the chosen style: an icon-only button named
    // "Stop" is drawn as text.
    if (option->icon.isNull() && option->arrowType == Qt::NoArrow) {
        if (!option->text.isEmpty())
            option->toolButtonStyle = Qt::ToolButtonTextOnly;
        else if (option->toolButtonStyle != Qt::ToolButtonTextOnly)
            option->toolButtonStyle = Qt::ToolButtonIconOnly;
    }
    option->rect = button->rect();
    option->font = button->font();
}

bool CToolButtonPainter::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button || event->type() != QEvent::Paint)
        return QObject::eventFilter(watched, event);
    QStylePainter painter(button);
    QStyleOptionToolButton option;
    initStyleOption(button, &option);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    // True ends the event here; otherwise the button's own paintEvent would draw over this result.
    return true;
}
