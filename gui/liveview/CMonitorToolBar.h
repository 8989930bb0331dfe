// A one-row tool bar for a grid of video tiles: Stop, Capture, Record and Audio for the active
// tile, a small volume button, six split buttons and a More menu for the splits 25 and 36.
// The TV-wall decoder box builds one under its grid and keeps it hidden.
#pragma once

#include "liveview/VideoTileTypes.h"

#include <QFrame>
#include <QList>
#include <memory>

class CVoiceControl;
class QAction;
class QActionGroup;
class QMenu;
class QToolButton;

class CMonitorToolBar : public QFrame
{
    Q_OBJECT
public:
    explicit CMonitorToolBar(QWidget* parent = nullptr);
    ~CMonitorToolBar() override;

    void setButtonsEnabled(bool enabled);

    QToolButton* stopButton() const { return m_stop; }
    QToolButton* captureButton() const { return m_capture; }
    QToolButton* recordButton() const { return m_record; }
    QToolButton* audioButton() const { return m_audio; }
    QToolButton* volumeButton() const { return m_volume; }
    QToolButton* moreButton() const { return m_more; }
    // The split button of 1, 4, 6, 8, 9 or 16 tiles; null for other counts.
    QToolButton* splitButton(int tiles) const;
    // The checkable action of a split (1, 4, 6, 8, 9, 16, 25, 36); null for other counts.
    QAction* splitAction(int tiles) const;

signals:
    void changePageNum(int tiles);
    // stopPlay, capture and record are declared and never emitted: the buttons report through
    // wndBtnClicked.
    void stopPlay();
    void capture();
    void record(bool on);
    void wndBtnClicked(Btn_Type_EX btnType);

public slots:
    void SetShowWndNo(int nNum);
    void onFrameButtonClick(QAction* action);
    void OnWndBtnClicked();
    void setWndBtnState(Btn_Type_EX btnType, int nState);

private:
    QToolButton* m_stop = nullptr;
    QToolButton* m_capture = nullptr;
    QToolButton* m_record = nullptr;
    QToolButton* m_audio = nullptr;
    QToolButton* m_volume = nullptr;
    QToolButton* m_more = nullptr;
    QList<QToolButton*> m_splitButtons;
    QActionGroup* m_splitGroup = nullptr;
    std::unique_ptr<CVoiceControl> m_voice;
    QMenu* m_moreMenu = nullptr;
    QToolButton* m_checked = nullptr;
};
