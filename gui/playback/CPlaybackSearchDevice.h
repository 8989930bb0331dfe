// The "Device" search pane: checked channels of the device tree, a record type and a span.
// A search checks its input, has the window stop playback and empty its views, then sends one
// query per checked channel, all with the same search number (0 to 9, then 0 again).
#pragma once

#include <QDateTime>
#include <QWidget>

class CDeviceTreeWidget;
class CDeviceTrees;
class CRecordTypeBox;
class QDateTimeEdit;
class QToolButton;

class CPlaybackSearchDevice : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxChannels = 32;

    // `devices` fills the channel picker (not owned; it outlives the pane).
    explicit CPlaybackSearchDevice(const CDeviceTrees& devices, QWidget* parent = nullptr);

    CDeviceTreeWidget* tree() const { return m_tree; }
    CRecordTypeBox* typeBox() const { return m_typeBox; }
    QDateTimeEdit* beginEdit() const { return m_begin; }
    QDateTimeEdit* endEdit() const { return m_end; }
    QToolButton* searchButton() const { return m_search; }

signals:
    void preSearchRecord();
    void noticeHasSelectedChannels(bool has);
    void isDownloading(bool& downloading);
    void recordTypeSearch(int type);
    void queryRecord(long device, int channel, QDateTime begin, QDateTime end, int type, int searchNumber);

public slots:
    void onSearch();
    void onGetedSearchedChannel(long device, int channel);
    void onChangeRecordPannelType(int type);

private:
    CDeviceTreeWidget* m_tree = nullptr;
    CRecordTypeBox* m_typeBox = nullptr;
    QDateTimeEdit* m_begin = nullptr;
    QDateTimeEdit* m_end = nullptr;
    int m_searchNumber = -1;
    int m_panelType = 0;
    QToolButton* m_search = nullptr;
};
