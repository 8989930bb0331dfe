/*
 * Turns a search over local recordings into one queryRecord signal per channel. onSearch does not
 * read the channels itself: it emits getSelectedChannels to the tree, whose channelSelected
 * signals come back to onGetedSearchedChannel. That slot adds the span and record type from the
 * edits.
 */
#include "playback/CPlaybackSearchLocal.h"

#include "liveview/CDeviceTreeWidget.h"
#include "playback/CRecordTypeBox.h"
#include "playback/SearchSpan.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QToolButton>

CPlaybackSearchLocal::CPlaybackSearchLocal(const CDeviceTrees& devices, QWidget* parent)
    : QWidget(parent)
    , m_tree(new CDeviceTreeWidget(this, 2, devices))
    , m_begin(new QDateTimeEdit(this))
    , m_end(new QDateTimeEdit(this))
    , m_typeBox(new CRecordTypeBox(this))
{
    setObjectName(QStringLiteral("PlaybackSearchLocal"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tree->setMinimumWidth(220);
    layout->addWidget(m_tree, 0, 0, 1, 3);
    m_search = SearchSpan::buildForm(this, layout, m_typeBox, m_begin, m_end, 3);

    connect(m_search, &QToolButton::clicked, this, &CPlaybackSearchLocal::onSearch);
    connect(m_tree, &CDeviceTreeWidget::channelSelected, this, &CPlaybackSearchLocal::onGetedSearchedChannel);
    connect(m_tree, &CDeviceTreeWidget::noticeHasSelectedChannels, this,
            &CPlaybackSearchLocal::noticeHasSelectedChannels);
    connect(this, &CPlaybackSearchLocal::getSelectedChannels, m_tree, &CDeviceTreeWidget::onGetSelectedChannels);
}

void CPlaybackSearchLocal::onSearch()
{
    // A refused span ends the search before any signal, so what the window shows stays untouched.
    if (!SearchSpan::check(m_begin, m_end, m_panelType == 1))
        return;
    // Must come before the channels are requested: the queries follow from the next signal, and
    // clearing after them would lose their results.
    emit preSearchRecord();
    emit getSelectedChannels();
}

void CPlaybackSearchLocal::onGetedSearchedChannel(long device, int channel)
{
    // The edits are read anew for each channel, and no search number is sent, unlike in the device
    // pane.
    emit queryRecord(device, channel, m_begin->dateTime(), m_end->dateTime(), m_typeBox->recordType());
}

void CPlaybackSearchLocal::onChangeRecordPannelType(int type)
{
    m_panelType = type;
    if (type == 1)
        SearchSpan::keepOneDay(m_begin, m_end);
}
