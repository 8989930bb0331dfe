/*
 * Gathers channels, record type and time span, and sends them out as one queryRecord signal per
 * channel. onSearch runs the checks and announcements, then calls onGetedSearchedChannel for each
 * checked channel; the tree's channelSelected signal reaches the same slot directly.
 * m_searchNumber ties the queries of one search together, and m_panelType decides whether the span
 * is held to one day.
 */
#include "playback/CPlaybackSearchDevice.h"

#include "liveview/CDeviceTreeWidget.h"
#include "playback/CRecordTypeBox.h"
#include "playback/SearchSpan.h"
#include "widgets/FancyMessageBox.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QToolButton>

CPlaybackSearchDevice::CPlaybackSearchDevice(const CDeviceTrees& devices, QWidget* parent)
    : QWidget(parent)
    , m_tree(new CDeviceTreeWidget(this, 1, devices))
    , m_typeBox(new CRecordTypeBox(this))
    , m_begin(new QDateTimeEdit(this))
    , m_end(new QDateTimeEdit(this))
{
    setObjectName(QStringLiteral("PlaybackSearchDevice"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tree->setMinimumWidth(220);
    layout->addWidget(m_tree, 0, 0, 1, 2);
    m_search = SearchSpan::buildForm(this, layout, m_typeBox, m_begin, m_end, 2);

    connect(m_search, &QToolButton::clicked, this, &CPlaybackSearchDevice::onSearch);
    connect(m_tree, &CDeviceTreeWidget::channelSelected, this, &CPlaybackSearchDevice::onGetedSearchedChannel);
    connect(m_tree, &CDeviceTreeWidget::noticeHasSelectedChannels, this,
            &CPlaybackSearchDevice::noticeHasSelectedChannels);
}

void CPlaybackSearchDevice::onSearch()
{
    // The receiver answers through the reference, so it must be connected directly; with no
    // receiver the value stays false and the search goes on.
    bool downloading = false;
    emit isDownloading(downloading);
    if (downloading) {
        FancyMessageBox::showMessage(tr("Some record is downloading, please wait"));
        return;
    }
    if (!SearchSpan::check(m_begin, m_end, m_panelType == 1))
        return;
    // Wrapped here rather than per query, so a search refused below cannot push it past 9.
    m_searchNumber = (m_searchNumber + 1) % 10;
    // Both signals go out before the channels are counted, so receivers must expect them without
    // any query following.
    emit recordTypeSearch(m_typeBox->recordType());
    emit preSearchRecord();
    const QList<QPair<long, int>> channels = m_tree->checkedChannels();
    // Exactly 32 channels pass; 33 are refused.
    if (channels.size() > kMaxChannels) {
        FancyMessageBox::showMessage(
            tr("the selected channel is too much, the selected channel can't be more than 32"));
        return;
    }
    if (channels.isEmpty()) {
        FancyMessageBox::showMessage(tr("Select Some Channels Please!"));
        return;
    }
    for (const auto& channel : channels)
        onGetedSearchedChannel(channel.first, channel.second);
    emit noticeHasSelectedChannels(true);
}

void CPlaybackSearchDevice::onGetedSearchedChannel(long device, int channel)
{
    // The number is -1 until the first search, so a channel arriving from the tree before that is
    // queried with 0.
    if (m_searchNumber >= 10 || m_searchNumber < 0)
        m_searchNumber = 0;
    emit queryRecord(device, channel, m_begin->dateTime(), m_end->dateTime(), m_typeBox->recordType(), m_searchNumber);
}

void CPlaybackSearchDevice::onChangeRecordPannelType(int type)
{
    // Kept for the check in onSearch; switching to type 1 also applies the one-day rule to the
    // edits at once.
    m_panelType = type;
    if (type == 1)
        SearchSpan::keepOneDay(m_begin, m_end);
}
