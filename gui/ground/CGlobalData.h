// State that several GUI parts share and that belongs to no single window: the alarm sound
// folder, the layout model of each live-view page (which tile plays which device channel, which
// tiles lost their device and wait to be reopened; the pages' tiles are its view), the windows
// to reopen after a restart, the live-view pages' split, the device in two-way talk and a small
// state record per device. Everything here is used on the GUI thread only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <map>

class CLiveLayoutModel;
class ILiveViewPages;

// One live window: which device channel it plays and how.
struct sPlayingWnd {
    int deviceId = 0;
    int channel = 0;
    int wnd = 0;    // the tile's place: live-view page * 64 + tile index, 0-255
    int stream = 0; // 0 main, 1 sub
    bool record = false;
    bool audio = false;
};

// Per device, for the device tree and the talk button.
struct sDeviceState {
    int kind = 0;
    int deviceId = 0;
    int talking = 0; // 1 while in talk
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

    // Pages outside 0-3 are ignored. The count is the one a page gets when it is made (the
    // count noted at the end of the last run).
    void setPreviewPageOpen(int page, bool open);
    void setPreviewPageWndCount(int page, int count);
    // The live page's split as it changes, which the preview file keeps for a start after a
    // crash too; a page made anew does not take it.
    void notePageSplit(int page, int count);
    bool getPreviewPageOpen(int page) const;
    int getPreviewPageWndCount(int page) const;

    // The device the operator talks to (-1 none), marked when the talk is asked for; running once
    // the library said it started. A stop the library tells before that is the previous talk's.
    int getTalkDevice() const { return m_talkDevice; }
    void setTalkDevice(int device)
    {
        m_talkDevice = device;
        m_talkRunning = false;
    }
    void noteTalkStarted(int device) { m_talkRunning = m_talkRunning || device == m_talkDevice; }
    bool talkRunning() const { return m_talkRunning; }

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
    // How many of page `page`'s first windows hold every window of the page that plays, waits
    // for its device or is to be reopened after the restart: a window that records plays on
    // beyond a smaller split, and its page makes its play window whatever the split. 0 when the
    // page holds none.
    int windowsHeld(int page) const;

    // The windows to reopen when a lost device comes back are the live tiles marked lost.
    // The window's tile lost its device while playing the channel.
    void addReconnectWnd(const sPlayingWnd& wnd);
    // Whether the tile of `wnd` holds this device's channel (asked for, opening or playing).
    bool tileShows(int wnd, int deviceId, int channel) const;
    // The first lost tile of the channel, page by page and in tile order; it stays lost.
    bool findReconnectWnd(int deviceId, int channel, int* wnd, int* stream) const;
    // The channel's lost tiles are given up.
    void removeReconnectWnd(int deviceId, int channel);
    // The device's lost tiles, page by page and in tile order.
    QList<sPlayingWnd> getReconnectWnds(int deviceId) const;

    // The first restored entry of the channel, taken out of the list (each is used once).
    bool findRestoredWnd(int deviceId, int channel, int* wnd, int* stream);
    QList<sPlayingWnd> getRestoredWnds() const { return m_restoredWnds; }

    // Keeps the record already stored under the same device id.
    void addDeviceState(const sDeviceState& state);
    void removeDeviceState(int deviceId);
    sDeviceState* findDeviceState(int deviceId);

    // The preview file's text: the open pages and every page that holds a window, with the
    // windows asked to play, those whose device was lost (they play again when it returns) and
    // the restored ones not reopened yet.
    QByteArray previewText() const;
    // Writes `userFolder`/preview.xml from previewText(); false when the file cannot be written
    // (an older file then stays as it was).
    bool savePreview(const QString& userFolder) const;
    // Reads `userFolder`/preview.xml: reopens its pages through `pages` (may be null) and makes
    // its windows the restored list. With `keep`, only the windows it keeps are restored and
    // only the pages that hold one are reopened; with `keepHidden`, a window its page's split
    // hides is restored only when that keeps it too. Entries that cannot be right are skipped;
    // a missing or malformed file restores nothing. False when nothing could be read.
    bool restorePreview(const QString& userFolder, ILiveViewPages* pages, const std::function<bool(int wnd)>& keep = {},
                        const std::function<bool(int wnd)>& keepHidden = {});
    // From now on `userFolder`/preview.xml follows the live pages: a change of what the file
    // would hold is written once the event loop turns (one write for the many changes of an
    // "open all"), so a crash or a kill leaves the last state behind, not the state of the
    // last clean exit. An empty folder writes what is pending and stops.
    void keepPreviewCurrent(const QString& userFolder);

    // A fresh state, as at start-up (for tests).
    void reset();

private:
    CGlobalData();

    // Every asked or lost tile of the live pages for which `match` holds is released.
    template <typename Match>
    void releaseWhere(Match match);
    // The restored entries for which `match` holds are given up.
    template <typename Match>
    void forgetRestoredWhere(Match match);
    // Something the preview file holds may have changed.
    void previewChanged();
    void writeKeptPreview();

    QString m_soundPath;
    std::array<CLiveLayoutModel*, kPageCount> m_layouts{};
    QList<sPlayingWnd> m_restoredWnds;
    std::map<int, sDeviceState> m_deviceStates;
    std::array<bool, kPageCount> m_pageOpen{};
    std::array<int, kPageCount> m_pageWndCount{};
    std::array<int, kPageCount> m_pageSplit{};
    QString m_keptPreviewFolder;
    QByteArray m_keptPreview; // what the kept file holds
    bool m_previewWritePending = false;
    int m_talkDevice = -1;
    bool m_talkRunning = false;
};
