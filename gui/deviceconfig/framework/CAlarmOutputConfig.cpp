/*
 * Shows the mode and status of a device's alarm outputs as a grid of radio buttons and writes the
 * operator's choices back into the config block. A reply fills the buttons in onUpdateConfig;
 * onSaveConfig stores the modes the guard reports as changed. The two directions of the All column
 * are split: allToggled pushes one mode to the outputs, rowToggled sets an All button from what
 * the outputs show. List index 0 is the All column, so output i of the block sits at index i + 1.
 */
#include "CAlarmOutputConfig.h"

#include "CBlockFields.h"
#include "CDeviceConfigPanel.h"
#include "ConfigIdSizes.h"
#include "ConfigLayouts.h"
#include "PageButtons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Byte offset of an output's entry, counting outputs from 0. The mode is the entry's first 32-bit
// word and the status the next, hence modeAt(i) + 4 further down.
int modeAt(int output)
{
    return CFG_OFFSET(AlarmOut, outputs) + output * static_cast<int>(sizeof(cfg::AlarmOutEntry));
}

} // namespace

CAlarmOutputConfig::CAlarmOutputConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CAlarmOutputConfig"));
    setConfigBuffer<char>(cfg::IdAlarmOut, nullptr, cfg::blockSize(cfg::IdAlarmOut));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(40, 40, 40, 40);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(15);
    const char* const rows[] = {QT_TR_NOOP("AlarmMode"), QT_TR_NOOP("Auto"), QT_TR_NOOP("Manual"), QT_TR_NOOP("Closed"),
                                QT_TR_NOOP("Status")};
    const char* const rowNames[] = {"labelAlarmMode", "labelAuto", "labelManual", "labelClosed", "labelStatus"};
    for (int r = 0; r < 5; ++r) {
        auto* label = new QLabel(tr(rows[r]), this);
        label->setObjectName(QString::fromLatin1(rowNames[r]));
        grid->addWidget(label, r, 0);
    }
    m_allLabel = new QLabel(tr("All"), this);
    m_allLabel->setObjectName(QStringLiteral("labelAll"));
    grid->addWidget(m_allLabel, 0, 1);
    // Column 0 holds the row labels, so index k lands in grid column k + 1: All in column 1,
    // output 8 in column 9.
    for (int k = 0; k <= kOutputs; ++k) {
        for (int mode = 0; mode < 3; ++mode) {
            auto* button = new QRadioButton(this);
            button->setObjectName(QStringLiteral("radioButton%1_%2").arg(k).arg(mode + 1));
            grid->addWidget(button, mode + 1, k + 1);
            m_buttons[mode].append(button);
        }
        if (k == 0) {
            // Radio buttons under one parent exclude each other by default, and Qt then refuses to
            // uncheck the ticked one. The All buttons must be clearable from code when the outputs
            // differ.
            for (int mode = 0; mode < 3; ++mode)
                m_buttons[mode][0]->setAutoExclusive(false);
            continue;
        }
        auto* header = new QLabel(QString::number(k), this);
        header->setObjectName(k == 1 ? QStringLiteral("label") : QStringLiteral("label_%1").arg(k));
        grid->addWidget(header, 0, k + 1);
        m_headers.append(header);
        auto* status = new QCheckBox(this);
        status->setObjectName(QStringLiteral("checkBox%1").arg(k));
        status->setEnabled(false);
        grid->addWidget(status, 4, k + 1);
        m_status.append(status);
        // Without a group per output, buttons of different outputs would exclude one another,
        // since they share the page as parent.
        auto* group = new QButtonGroup(this);
        for (int mode = 0; mode < 3; ++mode)
            group->addButton(m_buttons[mode][k], mode);
    }
    grid->setColumnStretch(11, 1);
    grid->setRowStretch(5, 1);
    QHBoxLayout* buttons = pagebuttons::build(this, &CAlarmOutputConfig::onApply, &CAlarmOutputConfig::onOK,
                                              &CAlarmOutputConfig::returnToMainPanel);
    grid->addLayout(buttons, 6, 0, 1, 12);

    for (int k = 1; k <= kOutputs; ++k) {
        connect(m_buttons[0][k], &QRadioButton::toggled, this, &CAlarmOutputConfig::onAutoBtnToggled);
        connect(m_buttons[1][k], &QRadioButton::toggled, this, &CAlarmOutputConfig::onManualBtnToggled);
        connect(m_buttons[2][k], &QRadioButton::toggled, this, &CAlarmOutputConfig::onCloseBtnToggled);
    }
    connect(m_buttons[0][0], &QRadioButton::toggled, this, &CAlarmOutputConfig::onAutoAllToggled);
    connect(m_buttons[1][0], &QRadioButton::toggled, this, &CAlarmOutputConfig::onManualAllToggled);
    connect(m_buttons[2][0], &QRadioButton::toggled, this, &CAlarmOutputConfig::onCloseAllToggled);
}

QRadioButton* CAlarmOutputConfig::modeButton(int output, int mode) const
{
    return mode >= 0 && mode < 3 ? m_buttons[mode].value(output) : nullptr;
}

// A count outside 1 to 8 is reported as 0, so loops over it touch no output: 9 in the block gives
// 0, not 8.
int CAlarmOutputConfig::outputCount() const
{
    const int count = CBlockFields(const_cast<char*>(block()), blockSize()).int32(CFG_OFFSET(AlarmOut, outputCount));
    return count >= 1 && count <= kOutputs ? count : 0;
}

// Takes an output counted from 0, unlike modeButton, and returns -1 while none of its buttons is
// ticked.
int CAlarmOutputConfig::shownMode(int output) const
{
    for (int mode = 0; mode < 3; ++mode)
        if (m_buttons[mode][output + 1]->isChecked())
            return mode;
    return -1;
}

void CAlarmOutputConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const int c = outputCount();
    if (c == 0)
        return; // no output this page can show: it stays as it was, busy
    CBlockFields fields(block(), blockSize());
    m_guard.clear();
    const bool all = CDeviceConfigPanel::s_alarmOutputs > 1;
    m_allLabel->setVisible(all);
    for (int mode = 0; mode < 3; ++mode)
        m_buttons[mode][0]->setVisible(all);
    for (int i = 0; i < kOutputs; ++i) {
        const bool shown = i < c;
        for (int mode = 0; mode < 3; ++mode)
            m_buttons[mode][i + 1]->setVisible(shown);
        m_status[i]->setVisible(shown);
        m_headers[i]->setVisible(shown);
        if (!shown)
            continue;
        const int mode = fields.int32(modeAt(i));
        // Ticking a button runs rowToggled through its toggled signal, so the All buttons follow
        // the loaded modes.
        if (mode >= 0 && mode <= 2)
            m_buttons[mode][i + 1]->setChecked(true);
        m_status[i]->setChecked(fields.int32(modeAt(i) + 4) != 0);
        // Remembers what the buttons show rather than the block's word, so a mode such as 5 counts
        // as unchanged until the operator picks a button.
        m_guard.remember(QStringLiteral("mode.%1").arg(i), shownMode(i));
    }
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CAlarmOutputConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CBlockFields fields(block(), blockSize());
    const int c = outputCount();
    for (int i = 0; i < c; ++i) {
        // The status goes back as 0 for each output, whether or not its mode changed.
        fields.setInt32(modeAt(i) + 4, 0);
        const int mode = shownMode(i);
        // A mode no button shows (a newer firmware's) goes back as it came.
        if (m_guard.changed(QStringLiteral("mode.%1").arg(i), mode))
            fields.setInt32(modeAt(i), mode == 1 ? 1 : mode == 2 ? 2 : 0);
    }
    CConfigPageBase::onSaveConfig();
}

void CAlarmOutputConfig::onApply()
{
    onSaveConfig();
}

void CAlarmOutputConfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}

// Clearing All leaves the outputs alone, because Qt ignores unchecking the ticked button of an
// exclusive group.
void CAlarmOutputConfig::allToggled(int mode, bool on)
{
    const int c = outputCount();
    // Each change runs rowToggled: with four outputs in another mode, the All button drops out
    // after the first and is ticked again after the fourth.
    for (int i = 1; i <= c; ++i)
        m_buttons[mode][i]->setChecked(on);
    if (!on)
        return;
    for (int other = 0; other < 3; ++other)
        if (other != mode)
            m_buttons[other][0]->setChecked(false);
}

void CAlarmOutputConfig::rowToggled(int mode)
{
    int ticked = 0;
    for (int i = 1; i <= kOutputs; ++i)
        ticked += m_buttons[mode][i]->isChecked() ? 1 : 0;
    // Signals are blocked so that setting All from the count does not call allToggled, which would
    // act on the outputs again. With no outputs, the ticked > 0 test keeps All clear.
    const QSignalBlocker blocker(m_buttons[mode][0]);
    m_buttons[mode][0]->setChecked(ticked == outputCount() && ticked > 0);
}

void CAlarmOutputConfig::onAutoAllToggled(bool on)
{
    allToggled(0, on);
}
void CAlarmOutputConfig::onManualAllToggled(bool on)
{
    allToggled(1, on);
}
void CAlarmOutputConfig::onCloseAllToggled(bool on)
{
    allToggled(2, on);
}
void CAlarmOutputConfig::onAutoBtnToggled(bool)
{
    rowToggled(0);
}
void CAlarmOutputConfig::onManualBtnToggled(bool)
{
    rowToggled(1);
}
void CAlarmOutputConfig::onCloseBtnToggled(bool)
{
    rowToggled(2);
}
