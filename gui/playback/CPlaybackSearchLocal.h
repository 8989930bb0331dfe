// The "Local" search pane: searches the client's own recordings of the checked channels. The
// queries run at once, one channel after another, in the tree's order.
#pragma once

#include <QDateTime>
#include <QWidget>

class CDeviceTreeWidget;
class CDeviceTrees;
class CRecordTypeBox;
class QDateTimeEdit;
class QToolButton;

class CPlaybackSearchLocal : public QWidget
{
    Q_OBJECT
public:
    // `devices` fills the channel picker (not owned; it outlives the pane).
    explicit CPlaybackSearchLocal(const CDeviceTrees& devices, QWidget* parent = nullptr);

    CDeviceTreeWidget* tree() const { return m_tree; }
    CRecordTypeBox* typeBox() const { return m_typeBox; }
    QDateTimeEdit* beginEdit() const { return m_begin; }
    QDateTimeEdit* endEdit() const { return m_end; }
    QToolButton* searchButton() const { return m_search; }

signals:
    void preSearchRecord();
    void noticeHasSelectedChannels(bool has);
    void getSelectedChannels();
    void queryRecord(long device, int channel, QDateTime begin, QDateTime end, int type);

public slots:
    void onSearch();
    void onGetedSearchedChannel(long device, int channel);
    void onChangeRecordPannelType(int type);

private:
    CDeviceTreeWidget* m_tree = nullptr;
    QDateTimeEdit* m_begin = nullptr;
    QDateTimeEdit* m_end = nullptr;
    CRecordTypeBox* m_typeBox = nullptr;
    int m_panelType = 0;
    QToolButton* m_search = nullptr;
};
