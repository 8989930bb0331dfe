/*
 * Shows the arm settings of one device as a scrolling drawer of channel items. setDevice drops the
 * old items, reads the device record and adds one item per channel, video before alarm inputs. The
 * items are held twice: the drawer displays them, and m_items finds them again for saving and
 * clearing. One linkage panel serves them all and may hold a pointer into an item's record, so it
 * has to be unbound before items go and stored before records are saved.
 */
#include "alarms/CAlarmDefinedPanel.h"

#include "alarms/CAlarmChnlDefinedUint.h"
#include "alarms/CAlarmDefineDrawer.h"
#include "alarms/CAlarmLinkPanel.h"
#include "ground/IAlarmLogic.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

// The counts are added as 64-bit values, so large ones cannot overflow before the clamp. 16 and 4
// give 20, 200 and 100 give 256, and a negative sum gives 0.
int CAlarmDefinedPanel::videoChannels(const Pelk_DeviceInfo& info)
{
    const qint64 total = qint64(info.AnalogChan) + qint64(info.DigitalChan);
    return int(std::clamp<qint64>(total, 0, kMaxChannels));
}

int CAlarmDefinedPanel::alarmChannels(const Pelk_DeviceInfo& info)
{
    return std::clamp(info.AlarmChan, 0, kMaxChannels);
}

CAlarmDefinedPanel::CAlarmDefinedPanel(IAlarmLogic* logic, CDeviceTrees& devices, QWidget* parent)
    : QScrollArea(parent), m_logic(logic)
{
    // Has to exist before the drawer, which becomes its parent in its constructor.
    m_linkPanel = new CAlarmLinkPanel(m_logic, devices);
    m_drawer = new CAlarmDefineDrawer(m_linkPanel, this);

    auto* content = new QFrame;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setAlignment(Qt::AlignTop);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    auto* header = new QWidget(content);
    header->setFixedHeight(30);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(65, 0, 9, 0);
    auto* channel = new QLabel(tr("Channel"), header);
    channel->setFixedWidth(175);
    headerLayout->addWidget(channel);
    headerLayout->addWidget(new QLabel(tr("Arm Settings"), header));

    contentLayout->addWidget(header);
    contentLayout->addWidget(m_drawer);
    setWidget(content);
    setWidgetResizable(true);

    header->setObjectName(QStringLiteral("AlarmHeader"));
    header->setAttribute(Qt::WA_StyledBackground); // a plain QWidget paints no style sheet background else
    header->setStyleSheet(QStringLiteral(
        "#AlarmHeader{background:rgb(38,108,211);}QLabel{color:white;font-size:14px;font-weight:bold;background:transparent}"));
    content->setObjectName(QStringLiteral("AlarmDefine"));
    content->setStyleSheet(QStringLiteral("#AlarmDefine{background:rgba(0,0,0,0);}"));
}

void CAlarmDefinedPanel::setDevice(int device)
{
    if (device == m_device)
        return;
    m_device = device;
    clearItems();
    Pelk_DeviceInfo info;
    // Without a positive answer `info` holds nothing usable, so the panel stays empty.
    if (!m_logic || m_logic->getDeviceInfo(device, &info) <= 0)
        return;
    const int video = videoChannels(info);
    for (int channel = 0; channel < video; ++channel)
        addChannelItem(0, channel);
    const int alarms = alarmChannels(info);
    for (int channel = 0; channel < alarms; ++channel)
        addChannelItem(1, channel);
}

void CAlarmDefinedPanel::clearItems()
{
    // The linkage panel may be editing the record of an item about to go: its rows are
    // stored while that record still lives, and it is left holding none.
    m_linkPanel->setAlarmSource(0, 0, 0, nullptr);
    for (CAlarmChnlDefinedUint* item : std::as_const(m_items))
        m_drawer->removeItem(item);
    // The map holds plain pointers, so it is emptied together with the drawer.
    m_items.clear();
    m_linkPanel->hide();
}

void CAlarmDefinedPanel::addChannelItem(int kind, int channel)
{
    auto* item = new CAlarmChnlDefinedUint(m_logic, m_device, kind, channel);
    m_drawer->addDrawerItem(item);
    // Keys sort as text: "0-10" comes before "0-2", so items() does not follow channel numbers,
    // while the drawer gets the items in the order they are added. A repeated key would replace
    // the earlier pointer, which is why setDevice clears first.
    m_items.insert(QStringLiteral("%1-%2").arg(kind).arg(channel), item);
}

// The linkage rows go first, since they belong to a channel's record and would otherwise miss this
// save. A refused record does not stop the loop, so the later ones are still offered; with no
// items the result is true.
bool CAlarmDefinedPanel::save()
{
    m_linkPanel->saveLinks();
    bool allKept = true;
    for (CAlarmChnlDefinedUint* item : std::as_const(m_items)) {
        if (!item->save())
            allKept = false;
    }
    return allKept;
}

void CAlarmDefinedPanel::resizeEvent(QResizeEvent*)
{
    // Fits the content to the width the viewport has without scroll bars and keeps its height.
    // There is no content until the constructor has called setWidget.
    if (QWidget* content = widget())
        content->resize(maximumViewportSize().width(), content->height());
}
