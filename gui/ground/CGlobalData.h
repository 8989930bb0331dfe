// State that several GUI parts share and that belongs to no single window: the alarm sound
// folder, the layout model of each live-view page (which tile plays which device channel, which
// tiles lost their device and wait to be reopened; the pages' tiles are its view), the windows
// to reopen after a restart, the live-view pages' split, the device in two-way talk and a small
// state record per device. Everything here is used on the GUI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <map>

class CLiveLayoutModel;
class ILiveViewPages;

// One live window: which device channel it plays and how.
struct sPlayingWnd
{
    int deviceId = 0;
    int channel = 0;
    int wnd = 0;        // the tile's place: live-view page * 64 + tile index, 0-255
    int stream = 0;     // 0 main, 1 sub
    bool record = false;
    bool audio = false;
};

// Per device, for the device tree and the talk button.
struct sDeviceState
{
    int kind = 0;
    int deviceId = 0;
    int talking = 0;    // 1 while in talk
};

class CGlobalData : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageCount = 4;
    static constexpr int kWindowsPerPage = 64;

    static CGlobalData* instance();

    void setSoundPath(const QString& path) { m_soundPath = path; }
    QString getSoundPath() const { return m_soundPath; }

    void setResumePreview(bool resume) { m_resumePreview = resume; }
    bool getResumePreview() const { return m_resumePreview; }

    // Pages outside 0-3 are ignored.
    void setPreviewPageOpen(int page, bool open);
    void setPreviewPageWndCount(int page, int count);
    bool getPreviewPageOpen(int page) const;
    int getPreviewPageWndCount(int page) const;

    int getTalkDevice() const { return m_talkDevice; }
    void setTalkDevice(int device) { m_talkDevice = device; }

    // The layout model of live-view page `page` (0-3), which lives as long as the program;
    // null for another page.
    CLiveLayoutModel* liveLayout(int page) const;
    // The layout model that holds live window `wnd` (page * 64 + tile) and the tile's index in
    // it; null for a window of no live page (the playback page's, negative ones).
    CLiveLayoutModel* liveLayoutOf(int wnd, int* index) const;
    // Live window `wnd` (page * 64 + tile) is asked to play the channel. Other window numbers
    // (the playback page's, negative ones) are no live tile and are not recorded.
    void askWindow(int wnd, int deviceId, int channel, int stream);
    // The window, every window of the channel, or every window of the device, stopped; a lost
    // tile among them is not reopened when its device comes back.
    void releaseWindow(int wnd);
    void releaseChannel(int deviceId, int channel);
    void releaseDevice(int deviceId);
    // The tiles asked to play a channel, from the layout models, page by page and in tile order.
    QList<sPlayingWnd> getPlayingWnds() const;

    // The windows to reopen when a lost device comes back are the live tiles marked lost.
    // The window's tile lost its device while playing the channel.
    void addReconnectWnd(const sPlayingWnd& wnd);
    // Whether the tile of `wnd` holds this device's channel (asked for, opening or playing).
    bool tileShows(int wnd, int deviceId, int channel) const;
    // The first lost tile of the channel, page by page and in tile order; it stays lost.
    bool findReconnectWnd(int deviceId, int channel, int* wnd, int* stream) const;
    // The channel's lost tiles are given up.
    void removeReconnectWnd(int deviceId, int channel);

    // The first restored entry of the channel, taken out of the list (each is used once).
    bool findRestoredWnd(int deviceId, int channel, int* wnd, int* stream);
    QList<sPlayingWnd> getRestoredWnds() const { return m_restoredWnds; }

    // Keeps the record already stored under the same device id.
    void addDeviceState(const sDeviceState& state);
    void removeDeviceState(int deviceId);
    sDeviceState* findDeviceState(int deviceId);

    // Writes `userFolder`/preview.xml from the open pages and the playing windows; false when
    // the file cannot be written (an older file then stays as it was).
    bool savePreview(const QString& userFolder) const;
    // Reads `userFolder`/preview.xml: reopens its pages through `pages` (may be null) and makes
    // its windows the restored list. Entries that cannot be right are skipped; a missing or
    // malformed file restores nothing. False when nothing could be read.
    bool restorePreview(const QString& userFolder, ILiveViewPages* pages);

    // A fresh state, as at start-up (for tests).
    void reset();

private:
    CGlobalData();

    // Every asked or lost tile of the live pages for which `match` holds is released.
    template <typename Match>
    void releaseWhere(Match match);

    QString m_soundPath;
    std::array<CLiveLayoutModel*, kPageCount> m_layouts{};
    QList<sPlayingWnd> m_restoredWnds;
    std::map<int, sDeviceState> m_deviceStates;
    bool m_resumePreview = false;
    std::array<bool, kPageCount> m_pageOpen{};
    std::array<int, kPageCount> m_pageWndCount{};
    int m_talkDevice = -1;
};
