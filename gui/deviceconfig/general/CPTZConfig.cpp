/*
 * Shows one channel's serial-line record from the loaded block and writes changed fields back into
 * the same block. onUpdateConfig finds the record through recordAt, fills the widgets and
 * remembers in m_guard what they then show. onSaveConfig compares the widgets with those
 * remembered values, patches the differing fields and leaves the sending to the base class.
 * Remembering must therefore come after filling, or untouched fields would count as edits.
 */
#include "CPTZConfig.h"

#include "GeneralLayouts.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/PageButtons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

using namespace gen::ptz;

namespace {

// Shown as text and parsed back from that text on save, so the order of this list never reaches
// the block.
const int kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// An index outside the list becomes -1, an empty selection, which onSaveConfig skips; a stored
// value the list can't show thus survives a save.
void selectIndex(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

} // namespace

CPTZConfig::CPTZConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CPTZConfig"));
    setWindowTitle(QStringLiteral("CPTZConfig"));
    setConfigBuffer<char>(42, nullptr, kSize);
    auto* grid = new QGridLayout(this);
    // The object name doubles as the field's key in m_guard, so two rows must not share one.
    const auto row = [this, grid](int r, const QString& caption, QWidget* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setFixedWidth(160);
        grid->addWidget(new QLabel(caption, this), r, 1);
        grid->addWidget(widget, r, 2);
    };
    m_protocol = new QComboBox(this);
    m_address = new QLineEdit(this);
    m_baud = new QComboBox(this);
    m_dataBits = new QComboBox(this);
    m_stopBits = new QComboBox(this);
    m_parity = new QComboBox(this);
    row(0, tr("Protocol"), m_protocol, "comboBoxProtocol");
    row(1, tr("Address"), m_address, "lineEditAddress");
    row(2, tr("Baud Rate"), m_baud, "comboBoxBaudRate");
    row(3, tr("Data Bits"), m_dataBits, "comboBoxDataBits");
    row(4, tr("Stop Bits"), m_stopBits, "comboBoxStopBits");
    row(5, tr("Parity"), m_parity, "comboBoxPartity");
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(6, 1);
    m_address->setMaxLength(4);
    m_address->setContextMenuPolicy(Qt::NoContextMenu);
    m_stopBits->addItems({QStringLiteral("1"), QStringLiteral("2")});
    m_dataBits->addItems({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    m_parity->addItems({tr("None"), tr("Odd"), tr("Even"), tr("Mark"), tr("Space")});
    for (int baud : kBauds)
        m_baud->addItem(QString::number(baud));
    grid->addLayout(pagebuttons::build(this, &CPTZConfig::onApply, &CPTZConfig::onOK, &CPTZConfig::returnToMainPanel),
                    7, 0, 1, 4);
    connect(m_address, &QLineEdit::textChanged, this, &CPTZConfig::onAddressChanged);
}

// kChannels is the byte offset of the first record, not a count. The channel is read from the
// selection on each call.
int CPTZConfig::recordAt() const
{
    const int channel = selection().channel;
    return channel >= 0 && channel < kMaxChannels ? kChannels + kChannelSize * channel : -1;
}

void CPTZConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    m_guard.clear();
    const int record = recordAt();
    if (record >= 0) {
        const CBlockFields fields(block(), blockSize());
        m_protocol->clear();
        const QString protocol = fields.text(record + kProtocol, kProtocolWidth);
        // The count comes from the device; clamping it keeps the loop inside the name table.
        const int count = std::clamp(fields.int32(kProtocolCount), 0, kProtocolCapacity);
        // Stays -1 when the record names a protocol the device doesn't list; the save then leaves
        // the stored name alone.
        int selected = -1;
        for (int i = 0; i < count; ++i) {
            const QString name = fields.text(kProtocols + kProtocolWidth * i, kProtocolWidth);
            m_protocol->addItem(name);
            if (name == protocol)
                selected = i; // the last of equal names, as the device lists them
        }
        m_protocol->setCurrentIndex(selected);
        // Setting the text runs onAddressChanged, so a stored 300 shows as 255. The guard
        // remembers the corrected text, and the stored 300 stays until the operator edits the
        // field.
        m_address->setText(QString::number(fields.int32(record + kAddress)));
        m_baud->setCurrentIndex(m_baud->findText(QString::number(fields.int32(record + kBaudRate))));
        // Five data bits are index 0, so a stored 8 selects index 3; onSaveConfig adds the 5 back.
        selectIndex(m_dataBits, fields.int32(record + kDataBits) - 5);
        selectIndex(m_stopBits, fields.int32(record + kStopBits) - 1);
        selectIndex(m_parity, fields.int32(record + kParity));
        for (QComboBox* combo : {m_protocol, m_baud, m_dataBits, m_stopBits, m_parity})
            m_guard.remember(combo->objectName(), combo->currentIndex());
        m_guard.remember(m_address->objectName(), m_address->text());
    }
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CPTZConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    const int record = recordAt();
    if (record < 0)
        return; // no record of the bound channel was shown: nothing to send
    CBlockFields fields(block(), blockSize());
    // An empty selection never counts as a change, as it has no value to write.
    const auto changed = [this](QComboBox* combo) {
        return combo->currentIndex() >= 0 && m_guard.changed(combo->objectName(), combo->currentIndex());
    };
    if (changed(m_protocol))
        fields.setText(record + kProtocol, kProtocolWidth, m_protocol->currentText(), false);
    if (m_guard.changed(m_address->objectName(), m_address->text()))
        fields.setInt32(record + kAddress, m_address->text().toInt());
    if (changed(m_baud))
        fields.setInt32(record + kBaudRate, m_baud->currentText().toInt());
    if (changed(m_dataBits))
        fields.setInt32(record + kDataBits, m_dataBits->currentIndex() + 5);
    if (changed(m_stopBits))
        fields.setInt32(record + kStopBits, m_stopBits->currentIndex() + 1);
    if (changed(m_parity))
        fields.setInt32(record + kParity, m_parity->currentIndex());
    CConfigPageBase::onSaveConfig();
}

// Returns to the main panel right after the save call, even if there was nothing to send.
void CPTZConfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}

void CPTZConfig::onApply()
{
    onSaveConfig();
}

// setText emits textChanged again, so this slot runs a second time and stops there, as 255 and 1
// are in range. Text that isn't a number, such as a lone minus sign, reads as 0 and is left
// standing.
void CPTZConfig::onAddressChanged(const QString& text)
{
    const int value = text.toInt();
    if (value > 255)
        m_address->setText(QStringLiteral("255"));
    else if (value < 0)
        m_address->setText(QStringLiteral("1"));
}
