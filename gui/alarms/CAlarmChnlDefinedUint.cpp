/*
 * Lets the user arm or disarm the alarm kinds of one channel. The constructor loads the channel's
 * configuration into m_config and binds each row to one armed flag in it, and save writes the
 * whole record back. Both prefer the process-wide arm store when one is set and otherwise use the
 * logic object.
 */
#include "alarms/CAlarmChnlDefinedUint.h"

#include "alarms/CAlarmDefinedUnit.h"
#include "alarms/IAlarmArmStore.h"
#include "ground/IAlarmLogic.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

// Not owned here: whoever sets a store must keep it alive until it is replaced or reset to null.
IAlarmArmStore* g_store = nullptr;

} // namespace

IAlarmArmStore* IAlarmArmStore::current()
{
    return g_store;
}

void IAlarmArmStore::setCurrent(IAlarmArmStore* store)
{
    g_store = store;
}

CAlarmChnlDefinedUint::CAlarmChnlDefinedUint(IAlarmLogic* logic, int device, int kind, int channel)
    : CDrawerBoxItem(QString(), nullptr), m_logic(logic), m_device(device), m_kind(kind), m_channel(channel)
{
    int found = 0;
    // The logic is asked only when no store is set, not when the store finds nothing.
    if (IAlarmArmStore* store = IAlarmArmStore::current())
        found = store->getAlarmArmConfig(device, channel, kind, &m_config);
    else if (m_logic)
        found = m_logic->getAlarmArmConfig(device, channel, kind, &m_config);
    // Without a configuration the item stays bare, with no caption and no rows.
    if (found <= 0)
        return;
    setFixedHeight(30);
    const QString kindName = kind == 0 ? tr("Video") : kind == 1 ? tr("IO Alarm") : QString();
    // Channels count from 0 inside and from 1 on screen: channel 0 reads as 1.
    setText(QStringLiteral("%1 %2 %3").arg(kindName, tr("Channel")).arg(channel + 1));
    auto* layout = new QHBoxLayout(this);
    // The wide left margin leaves room for the caption that paintEvent draws.
    layout->setContentsMargins(240, 0, 9, 0);
    layout->setAlignment(Qt::AlignLeft);
    // An alarm input has one alarm kind; a video channel has three.
    const QList<QPair<int, int>> rows =
        kind == 1 ? QList<QPair<int, int>>{{3, 0}} : QList<QPair<int, int>>{{0, 0}, {1, 1}, {2, 2}};
    // Each pair is the label kind and the index into m_config.entries: {3, 0} shows label 3 for
    // entry 0.
    for (const auto& [labelKind, entry] : rows) {
        auto* row = new CAlarmDefinedUnit(labelKind);
        // The row receives an address inside m_config, so the record must be changed in place and
        // stay where it is while rows use it.
        row->bindArmFlag(&m_config.entries[entry].armed);
        m_rows.insert(entry, row);
        layout->addWidget(row);
    }
    setStyleSheet(QStringLiteral("QComboBox{border-radius:0px;background:rgba(0,0,0,0)}QComboBox:hover{border:1px "
                                 "solid rgb(0,183,238);background:white;}QComboBox QAbstractItemView{border:1px "
                                 "solid rgb(176,176,176);}"));
}

bool CAlarmChnlDefinedUint::save()
{
    // The store is looked up again at this moment, so one set since construction receives the
    // data.
    if (IAlarmArmStore* store = IAlarmArmStore::current())
        return store->setAlarmArmConfig(m_device, m_channel, m_kind, &m_config) > 0;
    return m_logic && m_logic->setAlarmArmConfig(m_device, m_channel, m_kind, &m_config) > 0;
}

void CAlarmChnlDefinedUint::paintEvent(QPaintEvent*)
{
    // A flat header: a light line along the bottom and the caption, elided in the middle.
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state &= ~QStyle::State_HasFocus;
    // The restore below brings back the pen; drawItemText is given no colour role and would
    // otherwise draw the caption in the light line colour.
    painter.save();
    painter.setPen(QColor(180, 191, 193).lighter(130));
    painter.drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter.restore();
    const QRect textRect(option.rect.left() + 60, option.rect.top(), 182, option.rect.height());
    // Elided to 182 pixels, the width of textRect, so a long caption loses its middle instead of
    // being cut off.
    const QString caption = painter.fontMetrics().elidedText(text(), Qt::ElideMiddle, 182);
    style()->drawItemText(&painter, textRect, static_cast<int>(textAlignment()), option.palette, true, caption);
}
