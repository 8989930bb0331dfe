/*
 * Reduces a video tile to its picture by giving the tool bar no height, and turns button slots
 * into sig_OnBtnClick signals that carry the tile's window handle. Position and speed messages go
 * to the slider and label if these exist, and other messages go to CVideoWidget. The held flag
 * keeps playback progress from moving the slider while the user drags it.
 */
#include "liveview/CPlayViewWidget.h"

#include <QLabel>
#include <QSlider>
#include <QToolButton>

CPlayViewWidget::CPlayViewWidget(CVideoWnd* manager, int index) : CVideoWidget(manager, index, 5, 0)
{
    toolBar()->raise();
    toolBar()->setFixedHeight(0);
}

QString CPlayViewWidget::setSpeedText(int value)
{
    switch (value) {
    case 128:
        return QStringLiteral("1/8X");
    case 256:
        return QStringLiteral("1/4X");
    case 512:
        return QStringLiteral("1/2X");
    case 1024:
        return QStringLiteral("1X");
    case 2048:
        return QStringLiteral("2X");
    case 4096:
        return QStringLiteral("4X");
    case 8192:
        return QStringLiteral("8X");
    default:
        return QString();
    }
}

void CPlayViewWidget::slot_sliderReleased()
{
    // The flag is cleared even without a slider, so position messages count again from here on.
    m_sliderHeld = false;
    if (m_slider)
        emit sig_sliderMoved(m_slider->value());
}

void CPlayViewWidget::slot_sliderPresed()
{
    m_sliderHeld = true;
}

void CPlayViewWidget::slot_playClicked()
{
    emit sig_OnBtnClick(wndHandle(), Btn_Play);
}
void CPlayViewWidget::slot_stopClicked()
{
    emit sig_OnBtnClick(wndHandle(), Btn_Stop);
}
void CPlayViewWidget::slot_quickClicked()
{
    emit sig_OnBtnClick(wndHandle(), Btn_Fast);
}
void CPlayViewWidget::slot_slowClicked()
{
    emit sig_OnBtnClick(wndHandle(), Btn_Slow);
}
void CPlayViewWidget::slot_saveClicked()
{
    emit sig_OnBtnClick(wndHandle(), Btn_Record);
}
void CPlayViewWidget::slot_captureClicked()
{
    emit sig_OnBtnClick(wndHandle(), Btn_Capture);
}
void CPlayViewWidget::slot_openClicked()
{
    emit sig_OnBtnClick(wndHandle(), Btn_Open);
}

void CPlayViewWidget::slot_configClicked()
{
    // The window is made active before the button is reported, so a directly connected receiver of
    // the second signal already finds it active.
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), Btn_Config);
}

void CPlayViewWidget::slot_setBtnCheck(Btn_Type_EX, bool) {}

void CPlayViewWidget::slot_resetWnd()
{
    CVideoWidget::slot_resetWnd();
    // Without a slider the rest of the strip is left alone too, and only the base class's reset
    // takes effect.
    if (!m_slider)
        return;
    if (m_save)
        m_save->setChecked(false);
    if (m_play)
        m_play->setChecked(false);
    m_slider->setValue(0);
    if (m_speed)
        m_speed->clear();
}

void CPlayViewWidget::slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2)
{
    switch (type) {
    case Msg_Position:
        // A position that arrives during a drag is dropped, not stored; the next one after the
        // release moves the slider.
        if (m_slider && !m_sliderHeld)
            m_slider->setValue(nParam1);
        break;
    case Msg_Speed:
        if (m_slider && m_speed)
            m_speed->setText(setSpeedText(nParam1));
        break;
    default:
        CVideoWidget::slot_wndMesInfo(type, nParam1, strParam2);
        break;
    }
}

void CPlayViewWidget::enterEvent(QEnterEvent* event)
{
    // Calls QWidget directly, so a CVideoWidget handler for entering the tile would not run;
    // leaving and resizing work the same way.
    QWidget::enterEvent(event);
}
void CPlayViewWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
}
void CPlayViewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}
