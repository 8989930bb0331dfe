/*
 * Adds a Close button to the video tile and shows the tile's bar only while the tile is active.
 */
#include "liveview/CTourViewWidget.h"

#include "ground/CSkin.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

CTourViewWidget::CTourViewWidget(CVideoWnd* manager, int index, int option, int areaKind)
    : CVideoWidget(manager, index, option, areaKind)
{
    m_close = new QToolButton(toolBar());
    m_close->setMaximumSize(18, 18);
    m_close->setFocusPolicy(Qt::TabFocus);
    m_close->setToolTip(tr("Close"));
    m_close->setIcon(QIcon(getSkinPath() + QStringLiteral("/buttons/close.png")));
    addToBar(m_close, 0);
    connect(m_close, &QToolButton::clicked, this, &CTourViewWidget::slot_onStopClick);
    toolBar()->raise();
}

void CTourViewWidget::showState()
{
    CVideoWidget::showState();
    toolBar()->setVisible(isActive());
}

void CTourViewWidget::slot_onStopClick()
{
    // The tile is announced as active first and the press reported after it, as Btn_Stop, the type
    // on which the project editor unbinds a window.
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), Btn_Stop);
}

// Left empty so that the base class's handling does not run when the tile is shown.
void CTourViewWidget::showEvent(QShowEvent*) {}
