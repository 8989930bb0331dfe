/*
 * Holds the live-view state shared across the program: one layout model per page, the windows
 * restored from the preview file and the device states. Windows are numbered through all pages,
 * and liveLayoutOf() splits such a number into page and tile. Changes reach previewChanged(),
 * which queues a single writeKeptPreview(); that saves the text only if it differs from the last
 * one kept. At start-up restorePreview() should come before keepPreviewCurrent(), which takes the
 * state it finds as already saved.
 */
#include "ground/CGlobalData.h"

#include "CDataFile.h"

#include "ground/CLiveLayoutModel.h"
#include "ground/ILiveViewPages.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSet>

#include <tinyxml2.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

namespace {

const char* const kPreviewFile = "/preview.xml";
// A preview file holds at most 256 short elements; anything far larger is not ours.
constexpr qint64 kMaxPreviewFileSize = 1024 * 1024;

bool validPage(int page)
{
    return page >= 0 && page < CGlobalData::kPageCount;
}

// A numeric attribute: a missing one reads 0, one that is not a decimal integer reads as nothing.
std::optional<qint64> readNumber(const tinyxml2::XMLElement* element, const char* name)
{
    // The two failures differ on purpose for the callers: a missing attribute passes as 0, while a
    // malformed one gives an empty value that inRange() refuses.
    const char* text = element->Attribute(name);
    if (!text)
        return 0;
    bool ok = false;
    const qint64 value = QByteArray(text).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool inRange(const std::optional<qint64>& value, qint64 low, qint64 high)
{
    return value && *value >= low && *value <= high;
}

// One `Monitor` element of page `page`, or nothing when it cannot be a window of that page.
std::optional<sPlayingWnd> readMonitor(const tinyxml2::XMLElement* monitor, int page)
{
    const auto wnd = readNumber(monitor, "WndNo");
    const auto deviceId = readNumber(monitor, "DeviceID");
    const auto channel = readNumber(monitor, "Channel");
    const auto stream = readNumber(monitor, "Stream");
    const auto record = readNumber(monitor, "Record");
    const auto audio = readNumber(monitor, "Audio");
    // Window numbers run on from page to page, so page 1 accepts kWindowsPerPage up to 2 *
    // kWindowsPerPage - 1 and refuses window 0.
    const qint64 firstWnd = qint64(page) * CGlobalData::kWindowsPerPage;
    if (!inRange(wnd, firstWnd, firstWnd + CGlobalData::kWindowsPerPage - 1) || !inRange(stream, 0, 1))
        return std::nullopt;
    // Device ids are written as unsigned 32-bit numbers, so -1 comes back as 4294967295.
    if (!inRange(deviceId, std::numeric_limits<int>::min(), std::numeric_limits<quint32>::max()))
        return std::nullopt;
    if (!inRange(channel, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
        return std::nullopt;

    sPlayingWnd entry;
    // Going through quint32 brings both spellings to the same id: 4294967295 and -1 each end as
    // -1.
    entry.deviceId = static_cast<int>(static_cast<quint32>(*deviceId));
    entry.channel = static_cast<int>(*channel);
    entry.wnd = static_cast<int>(*wnd);
    entry.stream = static_cast<int>(*stream);
    // Unlike the fields above, a malformed Record or Audio does not reject the window; it just
    // counts as off.
    entry.record = record.value_or(0) != 0;
    entry.audio = audio.value_or(0) != 0;
    return entry;
}

} // namespace

CGlobalData::CGlobalData()
{
    // Taken by reference so that the array itself is filled. The models are children of this
    // object, so they move along with it in moveToThread() below.
    for (CLiveLayoutModel*& layout : m_layouts) {
        layout = new CLiveLayoutModel(kWindowsPerPage, this);
        connect(layout, &CLiveLayoutModel::tileChanged, this, &CGlobalData::previewChanged);
    }
    // The preview file is written from the GUI thread's event loop, whichever thread asked for
    // the data first.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
}

// The local static is initialised once even when several threads call this first, and nothing
// deletes the object, so the pointer stays usable until the process ends.
CGlobalData* CGlobalData::instance()
{
    // Lives as long as the program; created on the GUI thread at start-up.
    static CGlobalData* data = new CGlobalData;
    return data;
}

void CGlobalData::setPreviewPageOpen(int page, bool open)
{
    if (!validPage(page))
        return;
    m_pageOpen[page] = open;
    previewChanged();
}

void CGlobalData::setPreviewPageWndCount(int page, int count)
{
    if (!validPage(page))
        return;
    // The count is stored as given; previewText() tests its range and falls back to another value
    // when it does not fit.
    m_pageWndCount[page] = count;
    previewChanged();
}

void CGlobalData::notePageSplit(int page, int count)
{
    if (!validPage(page))
        return;
    // A split noted here takes precedence over the count from setPreviewPageWndCount() when the
    // page is written.
    m_pageSplit[page] = count;
    previewChanged();
}

bool CGlobalData::getPreviewPageOpen(int page) const
{
    return validPage(page) && m_pageOpen[page];
}

int CGlobalData::getPreviewPageWndCount(int page) const
{
    return validPage(page) ? m_pageWndCount[page] : 0;
}

CLiveLayoutModel* CGlobalData::liveLayout(int page) const
{
    return validPage(page) ? m_layouts[page] : nullptr;
}

CLiveLayoutModel* CGlobalData::liveLayoutOf(int wnd, int* index) const
{
    // Needed because integer division rounds towards zero: -1 / kWindowsPerPage is 0, which would
    // pass as page 0 with tile -1. Numbers past the last page are caught by liveLayout(). *index
    // is written only when a layout is found.
    if (wnd < 0)
        return nullptr;
    CLiveLayoutModel* layout = liveLayout(wnd / kWindowsPerPage);
    if (layout)
        *index = wnd % kWindowsPerPage;
    return layout;
}

void CGlobalData::askWindow(int wnd, int deviceId, int channel, int stream)
{
    int index = 0;
    CLiveLayoutModel* layout = liveLayoutOf(wnd, &index);
    if (!layout)
        return;
    // The window has a new purpose: what it was to show again after the restart is over.
    forgetRestoredWhere([wnd](const sPlayingWnd& entry) { return entry.wnd == wnd; });
    layout->ask(index, deviceId, channel, stream);
}

void CGlobalData::releaseWindow(int wnd)
{
    int index = 0;
    CLiveLayoutModel* layout = liveLayoutOf(wnd, &index);
    if (!layout)
        return;
    // Without this the restored entry would outlive the release, and findRestoredWnd() could still
    // hand out the window when its device comes back.
    forgetRestoredWhere([wnd](const sPlayingWnd& entry) { return entry.wnd == wnd; });
    layout->release(index);
}

template <typename Match>
void CGlobalData::forgetRestoredWhere(Match match)
{
    // The sizes are compared so that a call that matches nothing does not queue a write.
    const qsizetype before = m_restoredWnds.size();
    m_restoredWnds.removeIf(match);
    if (m_restoredWnds.size() != before)
        previewChanged();
}

template <typename Match>
void CGlobalData::releaseWhere(Match match)
{
    for (CLiveLayoutModel* layout : m_layouts) {
        for (int index = 0; index < layout->tileCount(); ++index) {
            // A copy, so the match still sees the old device and channel whatever release() does
            // to the tile. Tiles neither asked nor Lost are skipped even if their device matches.
            const CLiveLayoutModel::Tile tile = layout->tile(index);
            if ((tile.asked || tile.state == CLiveLayoutModel::Lost) && match(tile))
                layout->release(index);
        }
    }
}

void CGlobalData::releaseChannel(int deviceId, int channel)
{
    // Both places must be cleared: the restored entries for windows not yet reopened, and the
    // tiles for those asked or lost. previewText() writes from either, so one left behind would
    // bring the channel back at the next start.
    forgetRestoredWhere(
        [=](const sPlayingWnd& entry) { return entry.deviceId == deviceId && entry.channel == channel; });
    releaseWhere(
        [=](const CLiveLayoutModel::Tile& tile) { return tile.device == deviceId && tile.channel == channel; });
}

void CGlobalData::releaseDevice(int deviceId)
{
    forgetRestoredWhere([=](const sPlayingWnd& entry) { return entry.deviceId == deviceId; });
    releaseWhere([=](const CLiveLayoutModel::Tile& tile) { return tile.device == deviceId; });
}

QList<sPlayingWnd> CGlobalData::getPlayingWnds() const
{
    // Built from what was asked, not from the tile state, so a window counts here even if its tile
    // is not in the Playing state.
    QList<sPlayingWnd> playing;
    for (int page = 0; page < kPageCount; ++page) {
        const CLiveLayoutModel* layout = m_layouts[page];
        for (int index = 0; index < layout->tileCount(); ++index) {
            const CLiveLayoutModel::Tile tile = layout->tile(index);
            if (tile.asked)
                playing.append(sPlayingWnd{tile.device, tile.channel, page * kWindowsPerPage + index, tile.stream});
        }
    }
    return playing;
}

int CGlobalData::windowsHeld(int page) const
{
    const CLiveLayoutModel* layout = liveLayout(page);
    if (!layout)
        return 0;
    // This is the highest used position plus one, not a number of windows: with only tiles 0 and 5
    // in use the result is 6, the smallest split that still shows both.
    int held = 0;
    for (int index = 0; index < layout->tileCount(); ++index) {
        const CLiveLayoutModel::Tile tile = layout->tile(index);
        if (tile.asked || tile.state != CLiveLayoutModel::Idle)
            held = index + 1;
    }
    // Restored windows count too, although their tiles may still be idle, so that their places are
    // not taken for free ones.
    for (const sPlayingWnd& entry : m_restoredWnds) {
        if (entry.wnd / kWindowsPerPage == page)
            held = qMax(held, entry.wnd % kWindowsPerPage + 1);
    }
    return held;
}

void CGlobalData::addReconnectWnd(const sPlayingWnd& wnd)
{
    int index = 0;
    if (CLiveLayoutModel* layout = liveLayoutOf(wnd.wnd, &index))
        layout->lost(index, wnd.deviceId, wnd.channel, wnd.stream);
}

bool CGlobalData::tileShows(int wnd, int deviceId, int channel) const
{
    int index = 0;
    const CLiveLayoutModel* layout = liveLayoutOf(wnd, &index);
    if (!layout)
        return false;
    // The device and channel alone do not decide it: the tile must also be asked or Playing, so a
    // Lost tile that is no longer asked gives false.
    const CLiveLayoutModel::Tile tile = layout->tile(index);
    return tile.device == deviceId && tile.channel == channel
        && (tile.asked || tile.state == CLiveLayoutModel::Playing);
}

bool CGlobalData::findReconnectWnd(int deviceId, int channel, int* wnd, int* stream) const
{
    // With several lost windows of one channel the first in page and tile order wins. The outputs
    // are left untouched when none is found.
    for (int page = 0; page < kPageCount; ++page) {
        const CLiveLayoutModel* layout = m_layouts[page];
        for (int index = 0; index < layout->tileCount(); ++index) {
            const CLiveLayoutModel::Tile tile = layout->tile(index);
            if (tile.state == CLiveLayoutModel::Lost && tile.device == deviceId && tile.channel == channel) {
                *wnd = page * kWindowsPerPage + index;
                *stream = tile.stream;
                return true;
            }
        }
    }
    return false;
}

QList<sPlayingWnd> CGlobalData::getReconnectWnds(int deviceId) const
{
    QList<sPlayingWnd> lost;
    for (int page = 0; page < kPageCount; ++page) {
        const CLiveLayoutModel* layout = m_layouts[page];
        for (int index = 0; index < layout->tileCount(); ++index) {
            const CLiveLayoutModel::Tile tile = layout->tile(index);
            if (tile.state == CLiveLayoutModel::Lost && tile.device == deviceId)
                lost.append(sPlayingWnd{tile.device, tile.channel, page * kWindowsPerPage + index, tile.stream});
        }
    }
    return lost;
}

void CGlobalData::removeReconnectWnd(int deviceId, int channel)
{
    // Releases every lost window of the channel, whereas findReconnectWnd() reports only the
    // first. Restored entries are not touched.
    for (CLiveLayoutModel* layout : m_layouts) {
        for (int index = 0; index < layout->tileCount(); ++index) {
            const CLiveLayoutModel::Tile tile = layout->tile(index);
            if (tile.state == CLiveLayoutModel::Lost && tile.device == deviceId && tile.channel == channel)
                layout->release(index);
        }
    }
}

bool CGlobalData::findRestoredWnd(int deviceId, int channel, int* wnd, int* stream)
{
    for (int i = 0; i < m_restoredWnds.size(); ++i) {
        const sPlayingWnd entry = m_restoredWnds.at(i);
        if (entry.deviceId == deviceId && entry.channel == channel) {
            *wnd = entry.wnd;
            *stream = entry.stream;
            // The entry is used up by the lookup, so a channel restored in two windows is served
            // by two calls, and a third returns false. The caller has to ask for the window
            // itself; otherwise it drops out of the next preview text.
            m_restoredWnds.removeAt(i);
            previewChanged();
            return true;
        }
    }
    return false;
}

void CGlobalData::addDeviceState(const sDeviceState& state)
{
    // emplace() leaves an existing entry as it is, so new values for a known device need
    // removeDeviceState() first or a change through findDeviceState().
    m_deviceStates.emplace(state.deviceId, state);
}

void CGlobalData::removeDeviceState(int deviceId)
{
    m_deviceStates.erase(deviceId);
}

sDeviceState* CGlobalData::findDeviceState(int deviceId)
{
    // The pointer leads into the map itself: changes through it take effect at once, and it must
    // not be used after removeDeviceState() for that id or after reset().
    const auto found = m_deviceStates.find(deviceId);
    return found == m_deviceStates.end() ? nullptr : &found->second;
}

QByteArray CGlobalData::previewText() const
{
    // Per window what it is to show after a restart: an asked or lost tile, else a restored
    // entry its device has not come back for yet.
    std::map<int, sPlayingWnd> windows;
    // Entered before the tiles so that an asked or lost tile of the same window overwrites the
    // restored entry. The map also sorts by window number, which gives equal state equal text for
    // the comparison in writeKeptPreview().
    for (const sPlayingWnd& entry : m_restoredWnds)
        windows[entry.wnd] = entry;
    for (int page = 0; page < kPageCount; ++page) {
        const CLiveLayoutModel* layout = m_layouts[page];
        for (int index = 0; index < layout->tileCount(); ++index) {
            const CLiveLayoutModel::Tile tile = layout->tile(index);
            const int wnd = page * kWindowsPerPage + index;
            if (tile.asked || tile.state == CLiveLayoutModel::Lost)
                windows[wnd] = sPlayingWnd{tile.device, tile.channel, wnd, tile.stream};
        }
    }

    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    tinyxml2::XMLElement* root = doc.NewElement("preview");
    doc.InsertEndChild(root);
    for (int page = 0; page < kPageCount; ++page) {
        const int first = page * kWindowsPerPage;
        // The two bounds cut out the windows of this page from the sorted map; both are equal when
        // it has none.
        const auto begin = windows.lower_bound(first);
        const auto end = windows.lower_bound(first + kWindowsPerPage);
        // A page that holds a window is written whether or not it was noted open: pages are
        // noted at exit, and a crash comes before that.
        if (!m_pageOpen[page] && begin == end)
            continue;
        auto valid = [](int count) { return count >= 1 && count <= kWindowsPerPage; };
        // The noted split comes first, then the count set for the page, then the computed square
        // below. restorePreview() skips a page whose count is outside this range, windows
        // included.
        int windowCount = valid(m_pageSplit[page]) ? m_pageSplit[page] : m_pageWndCount[page];
        if (!valid(windowCount)) {
            // No split noted: the smallest square one that shows every window of the page.
            const int highest = begin == end ? 0 : std::prev(end)->first - first;
            // The highest position counts from 0, so the square must exceed it: 3 gives 2 x 2 = 4,
            // 4 gives 9 and 10 gives 16. An open page without windows gets 4.
            int side = 2;
            while (side * side <= highest)
                ++side;
            windowCount = side * side;
        }
        tinyxml2::XMLElement* pageElement = root->InsertNewChildElement("page");
        pageElement->SetAttribute("PageNo", page);
        pageElement->SetAttribute("WndCount", windowCount);
        pageElement->SetAttribute("Detach", 0);
        pageElement->SetAttribute("Actived", 0);
        for (auto it = begin; it != end; ++it) {
            const sPlayingWnd& entry = it->second;
            tinyxml2::XMLElement* monitor = pageElement->InsertNewChildElement("Monitor");
            monitor->SetAttribute("WndNo", entry.wnd);
            // Written unsigned, so -1 becomes 4294967295; readMonitor() turns it back.
            monitor->SetAttribute("DeviceID", static_cast<unsigned>(entry.deviceId));
            monitor->SetAttribute("Channel", entry.channel);
            monitor->SetAttribute("Stream", entry.stream);
            monitor->SetAttribute("Record", 0);
            monitor->SetAttribute("Audio", 0);
        }
    }

    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return QByteArray(printer.CStr(), printer.CStrSize() - 1); // without the terminator
}

bool CGlobalData::savePreview(const QString& userFolder) const
{
    const QByteArray text = previewText();
    // Written aside and renamed over the old file, so a crash or a full disk never leaves a
    // half-written preview behind.
    return CDataFile::Write(userFolder + kPreviewFile, text);
}

void CGlobalData::keepPreviewCurrent(const QString& userFolder)
{
    if (userFolder.isEmpty()) {
        // A queued write would find no folder once it is cleared below, so the last change is
        // written now. The queued call still arrives later and returns at once because the pending
        // flag is down.
        if (m_previewWritePending)
            writeKeptPreview();
        m_keptPreviewFolder.clear();
        return;
    }
    // The file holds what was restored from it; it is written when that changes.
    m_keptPreviewFolder = userFolder;
    // Nothing is written here. This text becomes the reference, and the file is first touched when
    // a later change makes the text differ from it.
    m_keptPreview = previewText();
}

void CGlobalData::previewChanged()
{
    // The pending flag joins a burst of changes: releasing a device with ten windows queues one
    // write, which then sees the final state.
    if (m_keptPreviewFolder.isEmpty() || m_previewWritePending)
        return;
    m_previewWritePending = true;
    QMetaObject::invokeMethod(this, &CGlobalData::writeKeptPreview, Qt::QueuedConnection);
}

void CGlobalData::writeKeptPreview()
{
    if (!m_previewWritePending)
        return;
    // Cleared before the text is built, so that a change from here on queues a new write.
    m_previewWritePending = false;
    const QByteArray text = previewText();
    // Changes that cancel out, such as a window released and asked again the same way, end with
    // equal text and cause no write.
    if (m_keptPreviewFolder.isEmpty() || text == m_keptPreview)
        return;
    // A failed write is tried again with the next change; the older file stays meanwhile.
    if (savePreview(m_keptPreviewFolder))
        m_keptPreview = text;
    else
        qWarning() << "the preview file could not be written in" << m_keptPreviewFolder;
}

bool CGlobalData::restorePreview(const QString& userFolder, ILiveViewPages* pages,
                                 const std::function<bool(int wnd)>& keep,
                                 const std::function<bool(int wnd)>& keepHidden)
{
    // Cleared before the file is read, so a missing or unreadable file leaves no entries from an
    // earlier restore.
    m_restoredWnds.clear();

    QByteArray text;
    if (CDataFile::Read(userFolder + kPreviewFile, kMaxPreviewFileSize, text) != CDataFile::ReadOk)
        return false;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.constData(), size_t(text.size())) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("preview");
    if (!root)
        return false;

    QSet<int> usedWnds; // a window shows one channel; a repeated window number is not ours
    for (const tinyxml2::XMLElement* pageElement = root->FirstChildElement("page"); pageElement;
         pageElement = pageElement->NextSiblingElement("page")) {
        const auto page = readNumber(pageElement, "PageNo");
        const auto windowCount = readNumber(pageElement, "WndCount");
        // A bad page is skipped with its windows while the others are still read, so one damaged
        // element does not cost the whole preview.
        if (!inRange(page, 0, kPageCount - 1) || !inRange(windowCount, 1, kWindowsPerPage))
            continue;

        QList<sPlayingWnd> kept;
        for (const tinyxml2::XMLElement* monitor = pageElement->FirstChildElement("Monitor"); monitor;
             monitor = monitor->NextSiblingElement("Monitor")) {
            const std::optional<sPlayingWnd> entry = readMonitor(monitor, int(*page));
            if (!entry || usedWnds.contains(entry->wnd))
                continue;
            // Marked as used before the filters are asked, so a window refused by keep cannot come
            // back through a later duplicate.
            usedWnds.insert(entry->wnd);
            // Hidden means beyond the page's split: with a WndCount of 4, position 3 is visible
            // and position 4 is hidden.
            const bool hidden = entry->wnd % kWindowsPerPage >= *windowCount;
            // A filter that was not given accepts everything. A hidden window must pass both
            // filters, a visible one only keep.
            if ((!keep || keep(entry->wnd)) && (!hidden || !keepHidden || keepHidden(entry->wnd)))
                kept.append(*entry);
        }
        // Added before the page is shown, so that windowsHeld() already counts these windows if it
        // is asked while the page is being built.
        m_restoredWnds.append(kept);
        // The page comes back before its windows are reopened, so that they have tiles and play
        // windows (also those its split hides).
        if (pages && (!keep || !kept.isEmpty()))
            pages->showLiveViewPage(int(*page), int(*windowCount));
    }
    // Refused windows are missing from the text now, so it may differ from the file. This queues a
    // write only if a folder is already being kept.
    previewChanged();
    return true;
}

void CGlobalData::reset()
{
    // The flag and the folder go before the layouts are cleared. The tileChanged signals that
    // clearing may send then stop in previewChanged(), and a write already queued does nothing, so
    // the user's file is not replaced by an empty preview.
    m_previewWritePending = false;
    m_keptPreviewFolder.clear();
    m_keptPreview.clear();
    m_soundPath.clear();
    // The models stay (the pages' tiles view them); only what they hold goes.
    for (CLiveLayoutModel* layout : m_layouts)
        for (int index = 0; index < layout->tileCount(); ++index)
            layout->clear(index);
    m_restoredWnds.clear();
    m_deviceStates.clear();
    m_pageOpen.fill(false);
    m_pageWndCount.fill(0);
    m_pageSplit.fill(0);
    m_talkDevice = -1;
}
