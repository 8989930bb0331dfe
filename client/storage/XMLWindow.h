#pragma once

#include <cstdint>
#include <list>
#include <memory>

// One channel of a window's cycle in a tour scheme.
struct XMLChannel {
    int32_t id = 0;         // device id
    int32_t no = -1;        // channel number
    int32_t subStream = 0;  // which stream to show
    int32_t timeSpan = 0;   // how long the channel stays
    int32_t presetPos = -1; // the preset to call
    std::unique_ptr<XMLChannel> clone() const { return std::make_unique<XMLChannel>(*this); }
};

// One window of a tour task's layout with the channels it cycles through.
class XMLWindow
{
public:
    explicit XMLWindow(int number) : m_number(number) {}
    virtual ~XMLWindow() = default;

    int number() const { return m_number; }

    XMLChannel* addChannel(int id, int no, int subStream, int timeSpan, int presetPos);
    int appendChannel(std::unique_ptr<XMLChannel> channel);
    int removeChannel(int id, int no);
    void clearChannels();
    XMLChannel* getFirstChannel();
    XMLChannel* getNextChannel();
    XMLChannel* nextTourChannel(bool advance);
    void resetTour();
    std::unique_ptr<XMLWindow> clone() const;
    const std::list<std::unique_ptr<XMLChannel>>& channels() const { return m_channels; }

private:
    using List = std::list<std::unique_ptr<XMLChannel>>;
    int m_number;
    List m_channels;
    List::iterator m_cursor = m_channels.end();
    List::iterator m_tourCursor = m_channels.end();
};
