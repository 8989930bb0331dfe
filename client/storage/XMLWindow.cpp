/*
 * Keeps the channels of one window in an owned list with two independent cursors. One serves the
 * plain walk of getFirstChannel and getNextChannel, the other the endless cycle of
 * nextTourChannel. Whatever erases channels must look after both.
 */
#include "storage/XMLWindow.h"

XMLChannel* XMLWindow::addChannel(int id, int no, int subStream, int timeSpan, int presetPos)
{
    auto channel = std::make_unique<XMLChannel>();
    channel->id = id;
    channel->no = no;
    channel->subStream = subStream;
    channel->timeSpan = timeSpan;
    channel->presetPos = presetPos;
    XMLChannel* raw = channel.get();
    m_channels.push_back(std::move(channel));
    return raw;
}

int XMLWindow::appendChannel(std::unique_ptr<XMLChannel> channel)
{
    if (!channel) {
        return -1;
    }
    m_channels.push_back(std::move(channel));
    return 0;
}

int XMLWindow::removeChannel(int id, int no)
{
    for (auto it = m_channels.begin(); it != m_channels.end(); ++it) {
        if ((*it)->id != id || (*it)->no != no) {
            continue;
        }
        // Either cursor may stand on the node about to be erased, which would leave it invalid.
        if (m_cursor == it) {
            ++m_cursor;
        }
        if (m_tourCursor == it) {
            ++m_tourCursor;
        }
        m_channels.erase(it);
        return 0;
    }
    return -1;
}

void XMLWindow::clearChannels()
{
    m_channels.clear();
    resetTour();
}

XMLChannel* XMLWindow::getFirstChannel()
{
    m_cursor = m_channels.begin();
    return getNextChannel();
}

XMLChannel* XMLWindow::getNextChannel()
{
    if (m_cursor == m_channels.end()) {
        return nullptr;
    }
    XMLChannel* channel = m_cursor->get();
    ++m_cursor;
    return channel;
}

// Cycles through the channels and returns null only when there are none. After resetTour, with
// channels A, B and C, calls with advance true give A, B, C and then A again. With advance false
// the cycle goes back to A.
XMLChannel* XMLWindow::nextTourChannel(bool advance)
{
    if (m_channels.empty()) {
        return nullptr;
    }
    if (advance && m_tourCursor != m_channels.end()) {
        ++m_tourCursor;
    }
    if (!advance || m_tourCursor == m_channels.end()) {
        m_tourCursor = m_channels.begin();
    }
    return m_tourCursor->get();
}

void XMLWindow::resetTour()
{
    m_cursor = m_channels.end();
    m_tourCursor = m_channels.end();
}

std::unique_ptr<XMLWindow> XMLWindow::clone() const
{
    // The copy's cursors start at the end, so it does not take over the tour position.
    auto copy = std::make_unique<XMLWindow>(m_number);
    for (const auto& channel : m_channels) {
        copy->m_channels.push_back(channel->clone());
    }
    return copy;
}
