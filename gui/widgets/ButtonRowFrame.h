// The rounded frame around a row of bar buttons (the live page's layouts, the playback controls).
// A plain frame rather than an untitled group box: the skin gives group boxes a title band,
// which in a bar of fixed height pushes the buttons out of the frame.
#pragma once

#include "ground/CSkin.h"

#include <QFrame>

inline QFrame* makeButtonRowFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("VToolBtnPanelGroup"));
    // The skin's border colour; a grey one where no skin was loaded (tests, tools).
    const QColor border = CSkin::global().namedColor(QStringLiteral("#Border"), QColor(96, 104, 116));
    frame->setStyleSheet(
        QStringLiteral("QFrame#VToolBtnPanelGroup { border: 1px solid %1; border-radius: 4px; }").arg(border.name()));
    return frame;
}
