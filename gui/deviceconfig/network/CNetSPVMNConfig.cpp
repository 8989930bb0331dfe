/*
 * Builds a form for SPVMN registration, channel and alarm settings that is shown but cannot be
 * edited. The controls sit on m_form, which is disabled as a whole, and no code here moves data
 * between them and the block. Replies and saves therefore only pass through to the base class,
 * which works with the block registered at the end of the constructor.
 */
#include "CNetSPVMNConfig.h"

#include "NetForm.h"
#include "NetPageForm.h"
#include "NetRules.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

CNetSPVMNConfig::CNetSPVMNConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetSPVMNConfig"));
    setWindowTitle(QStringLiteral("CNetSPVMNConfig"));
    auto* page = new QGridLayout(this);
    page->setObjectName(QStringLiteral("gridLayout_3"));
    page->setContentsMargins(0, 0, 0, 0);
    // No byte of the block stands behind these controls: what was typed was never sent.
    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("widgetForm"));
    // Disabling the parent is enough: Qt also disables children added to it later, so the controls
    // created below need no call of their own.
    m_form->setEnabled(false);
    page->addWidget(m_form, 0, 0);
    auto* outer = new QGridLayout(m_form);
    outer->setSpacing(6);
    outer->setVerticalSpacing(16);
    outer->setContentsMargins(40, 40, 9, 9);
    // Created without a parent; outer takes ownership of it in addLayout, and the same goes for
    // the channel grid further down.
    auto* server = new QGridLayout;
    server->setObjectName(QStringLiteral("gridLayout"));
    server->setVerticalSpacing(15);
    server->setHorizontalSpacing(12);
    outer->addLayout(server, 0, 0);
    outer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    server->addWidget(netform::checkBox(m_form, "checkBoxEnable", tr("Enable")), 0, 0);
    // One entry for each server row. Row and column are grid cells: column 0 starts the left pair
    // of label and edit, column 2 the right pair. SerIP at 2, 0 and SerPort at 2, 2 thus share a
    // line, while HeartBeat stands alone in row 5.
    const struct {
        const char* label;
        const char* text;
        const char* edit;
        int row;
        int column;
    } rows[] = {
        {"labelSerSerialNo", QT_TR_NOOP("SerSerialNo"), "lineEditSerSerialNo", 1, 0},
        {"labelSerDNS", QT_TR_NOOP("SerDNS"), "lineEditSerDNS", 1, 2},
        {"labelSerIP", QT_TR_NOOP("SerIP"), "lineEditSerIP", 2, 0},
        {"labelSerPort", QT_TR_NOOP("SerPort"), "lineEditSerPort", 2, 2},
        {"labelDevNo", QT_TR_NOOP("DevNo"), "lineEditDevNo", 3, 0},
        {"labelRegPasswd", QT_TR_NOOP("RegPasswd"), "lineEditRegPasswd", 3, 2},
        {"labelLocalSer", QT_TR_NOOP("LocalSer"), "lineEditLocalSer", 4, 0},
        {"labelRegEffect", QT_TR_NOOP("RegEffect"), "lineEdit_9", 4, 2},
        {"labelHeartBeat", QT_TR_NOOP("HeartBeat"), "lineEditHeartBeat", 5, 0},
    };
    for (const auto& row : rows) {
        QLineEdit* edit = netform::lineEdit(m_form, row.edit);
        // Picked out by object name, so renaming this edit in the table would show the password in
        // plain text.
        if (qstrcmp(row.edit, "lineEditRegPasswd") == 0)
            edit->setEchoMode(QLineEdit::Password);
        netform::addRow(server, row.row, netform::label(m_form, row.label, tr(row.text)), edit, row.column);
    }
    // A line of 80 dashes across both columns serves as the divider between the server and channel
    // parts.
    outer->addWidget(netform::label(m_form, "label_16", QString(80, QLatin1Char('-'))), 1, 0, 1, 2);
    auto* channels = new QGridLayout;
    channels->setObjectName(QStringLiteral("gridLayout_2"));
    channels->setVerticalSpacing(15);
    channels->setHorizontalSpacing(12);
    outer->addLayout(channels, 2, 0);
    netform::addRow(channels, 0, netform::label(m_form, "labelChannel", tr("Channel")),
                    netform::comboBox(m_form, "comboBoxChannel"));
    netform::addRow(channels, 1, netform::label(m_form, "labelChanSerialNo", tr("ChanSerialNo")),
                    netform::lineEdit(m_form, "lineEditChanSerialNo", 150));
    // Shares row 1 with the channel serial number; the trailing 2 moves this pair to the right
    // half, as in the alarm rows below.
    netform::addRow(channels, 1, netform::label(m_form, "labelChannelAlarmLevel", tr("AlarmLevel")),
                    netform::lineEdit(m_form, "lineEditChannelAlarmLevel", 150), 2);
    netform::addRow(channels, 2, netform::label(m_form, "labelAlarm", tr("Alarm")),
                    netform::comboBox(m_form, "comboBoxAlarm"));
    netform::addRow(channels, 3, netform::label(m_form, "labelAlarmSerialNo", tr("AlarmSerialNo")),
                    netform::lineEdit(m_form, "lineEditAlarmSerialNo", 150));
    netform::addRow(channels, 3, netform::label(m_form, "labelAlarmLevel", tr("AlarmLevel")),
                    netform::lineEdit(m_form, "lineEditAlarmLevel", 150), 2);
    // Takes up the spare height, so the rows above stay together at the top.
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);

    // The size is that of the whole block, although no control reads from it.
    setConfigBuffer(cfg::IdSpvmn, &m_config, static_cast<int>(sizeof(cfg::Spvmn)));
}

void CNetSPVMNConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    // Replies that are not accepted stop here; an accepted one goes to the base class with no
    // control to fill.
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetSPVMNConfig::onSaveConfig()
{
    // Unlike the pages that copy controls into the block, this one has nothing to collect first,
    // so it makes no check here for a loaded block.
    CConfigPageBase::onSaveConfig();
}
