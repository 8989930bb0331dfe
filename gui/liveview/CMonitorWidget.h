// The live-view tile: title, fish-eye and proportion selectors, Record, Snapshot, Audio, PTZ,
// Video Color and Close on its tool bar, shown while the tile plays.
#pragma once

#include "liveview/CVideoWidget.h"

class QComboBox;
class QLabel;
class QToolButton;

class CMonitorWidget : public CVideoWidget
{
    Q_OBJECT
public:
    CMonitorWidget(CVideoWnd* manager, int index, int option);

    QToolButton* recordButton() const { return m_record; }
    QToolButton* snapshotButton() const { return m_snapshot; }
    QToolButton* audioButton() const { return m_audio; }
    QToolButton* ptzButton() const { return m_ptz; }
    QToolButton* colorButton() const { return m_color; }
    QToolButton* closeButton() const { return m_close; }
    QComboBox* fishEyeSelector() const { return m_fishEye; }
    QComboBox* proportionSelector() const { return m_proportion; }

    void showFishEyeMode(bool visible, int mountMode) override;

signals:
    void sig_onPtzClicked();
    // Declared and never emitted (the video window manager passes it on all the same).
    void sig_onSetRender(int wnd, bool on);

public slots:
    void slot_onAudioClick();
    void slot_onRecordClick();
    void slot_onStopClick();
    void slot_onCaptureClick();
    void onPtzClick();
    void onColorClick();
    void onShowPtzWidget(bool show);
    void slot_setBtnCheck(Btn_Type_EX btnType, bool bCheck) override;
    void slot_resetWnd() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QToolButton* addButton(const QString& tip, const QString& image, const QString& second, bool checkable,
                           bool painted, int keep);

    QLabel* m_text = nullptr;
    QComboBox* m_fishEye = nullptr;
    QComboBox* m_proportion = nullptr;
    QToolButton* m_record = nullptr;
    QToolButton* m_snapshot = nullptr;
    QToolButton* m_audio = nullptr;
    QToolButton* m_ptz = nullptr;
    QToolButton* m_color = nullptr;
    QToolButton* m_close = nullptr;
};
