// The tile of a playback grid: the render area alone, its bar collapsed to nothing. Playback is
// driven from the page's own controls, so the tile carries no buttons; position and speed
// messages would only reach a control strip, which these tiles do not build.
#pragma once

#include "liveview/CVideoWidget.h"

class QLabel;
class QSlider;
class QToolButton;

class CPlayViewWidget : public CVideoWidget
{
    Q_OBJECT
public:
    CPlayViewWidget(CVideoWnd* manager, int index);

    // The text of a play speed given as the rate times 1024; empty for other rates.
    static QString setSpeedText(int value);

signals:
    void sig_sliderMoved(int value);

public slots:
    void slot_sliderReleased();
    void slot_sliderPresed();
    void slot_playClicked();
    void slot_stopClicked();
    void slot_quickClicked();
    void slot_slowClicked();
    void slot_saveClicked();
    void slot_captureClicked();
    void slot_openClicked();
    void slot_configClicked();
    void slot_setBtnCheck(Btn_Type_EX btnType, bool bCheck) override;
    void slot_resetWnd() override;
    void slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2) override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The control strip; none of it is built in these tiles.
    QSlider* m_slider = nullptr;
    QLabel* m_speed = nullptr;
    QToolButton* m_play = nullptr;
    QToolButton* m_save = nullptr;
    bool m_sliderHeld = false;
};
