/*
 * Shows a serial port's function and line settings in five combo boxes and puts the user's changes
 * back into the configuration block. A reply accepted by onUpdateConfig selects the items, and the
 * guard then remembers each index; onSaveConfig writes a field only when its combo has an item
 * selected and its index has changed since. The base class's save runs last, so it finds the block
 * already updated.
 */
#include "cuartconfig.h"

#include "CBlockFields.h"
#include "ConfigIdSizes.h"
#include "ConfigLayouts.h"
#include "PageButtons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace {

// The function names the device knows, written untranslated: a translated text would be a
// name the device does not know.
const char* const kFunctions[] = {QT_TRANSLATE_NOOP("cuartconfig", "None"), QT_TRANSLATE_NOOP("cuartconfig", "GPS"),
                                  QT_TRANSLATE_NOOP("cuartconfig", "General"),
                                  QT_TRANSLATE_NOOP("cuartconfig", "Ranging"),
                                  QT_TRANSLATE_NOOP("cuartconfig", "Transparent")};
const int kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

} // namespace

cuartconfig::cuartconfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("cuartconfig"));
    setWindowTitle(QStringLiteral("cuartconfig"));
    resize(638, 465);
    // The buffer is plain bytes because the fields are read and written by offset through
    // CBlockFields.
    setConfigBuffer<char>(cfg::IdUart, nullptr, cfg::blockSize(cfg::IdUart));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    const auto row = [this, grid](int r, const char* labelName, const QString& text, const char* comboName) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(labelName));
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(comboName));
        combo->setFixedWidth(100);
        grid->addWidget(label, r, 1);
        grid->addWidget(combo, r, 2);
        return combo;
    };
    m_function = row(1, "label", tr("Function"), "comboBoxFunction");
    m_baud = row(2, "label_3", tr("Baudrate"), "comboBoxBaudRate");
    m_dataBits = row(3, "label_4", tr("Data Bits"), "comboBoxDataBits");
    m_stopBits = row(4, "label_5", tr("Stop Bits"), "comboBoxStopBits");
    m_parity = row(5, "label_6", tr("Parity"), "comboBoxPartity");
    // Each item shows the translated name but carries the untranslated one as its data; loading
    // searches by that data and saving sends it, so the interface language never reaches the
    // block.
    for (const char* name : kFunctions)
        m_function->addItem(tr(name), QString::fromLatin1(name));
    for (int baud : kBauds)
        m_baud->addItem(QString::number(baud), baud);
    // These two lists carry no item data: the index plus 5 is the number of data bits and the
    // index plus 1 the stop bits. Adding or reordering items means changing the offsets in
    // onUpdateConfig and onSaveConfig too.
    m_dataBits->addItems({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    m_stopBits->addItems({QStringLiteral("1"), QStringLiteral("2")});
    // The index itself is the stored parity code, so the order of these items must stay.
    m_parity->addItems({tr("None"), tr("Odd"), tr("Even"), tr("Mark"), tr("Space")});
    grid->setRowStretch(6, 1);
    grid->addLayout(
        pagebuttons::build(this, &cuartconfig::onApply, &cuartconfig::onOK, &cuartconfig::returnToMainPanel), 7, 0, 1,
        7);
}

void cuartconfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields fields(block(), blockSize());
    m_guard.clear();
    // findData gives -1 for a name or baud rate that is not listed, which leaves the combo without
    // a selection.
    m_function->setCurrentIndex(m_function->findData(fields.text(CFG_OFFSET(Uart, function), 32)));
    m_baud->setCurrentIndex(m_baud->findData(fields.int32(CFG_OFFSET(Uart, baudRate))));
    const auto select = [](QComboBox* combo, int index) {
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    };
    select(m_parity, fields.int32(CFG_OFFSET(Uart, parity)));
    // Eight data bits give 8 - 5 = 3, the item "8"; a stored 9 gives 4, past the last item, so
    // nothing is selected.
    select(m_dataBits, fields.int32(CFG_OFFSET(Uart, dataBits)) - 5);
    select(m_stopBits, fields.int32(CFG_OFFSET(Uart, stopBits)) - 1);
    // This must follow all the selections, since these indexes are what a save compares against.
    for (QComboBox* combo : {m_function, m_baud, m_parity, m_dataBits, m_stopBits})
        m_guard.remember(combo->objectName(), combo->currentIndex());
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void cuartconfig::onSaveConfig()
{
    // Without a loaded block there is nothing to put the fields into, so the base class handles
    // the request alone.
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CBlockFields fields(block(), blockSize());
    // A value off the lists shows no item and goes back as the device sent it.
    const auto changed = [this](QComboBox* combo) {
        return combo->currentIndex() >= 0 && m_guard.changed(combo->objectName(), combo->currentIndex());
    };
    if (changed(m_function))
        fields.setText(CFG_OFFSET(Uart, function), 32, m_function->currentData().toString(), false);
    if (changed(m_baud))
        fields.setInt32(CFG_OFFSET(Uart, baudRate), m_baud->currentData().toInt());
    // The reverse of the shift made when loading: index 3 is stored as 3 + 5 = 8.
    if (changed(m_dataBits))
        fields.setInt32(CFG_OFFSET(Uart, dataBits), m_dataBits->currentIndex() + 5);
    if (changed(m_stopBits))
        fields.setInt32(CFG_OFFSET(Uart, stopBits), m_stopBits->currentIndex() + 1);
    if (changed(m_parity))
        fields.setInt32(CFG_OFFSET(Uart, parity), m_parity->currentIndex());
    CConfigPageBase::onSaveConfig();
}

void cuartconfig::onApply()
{
    onSaveConfig();
}

// The page is left in any case, as onSaveConfig returns no result to check.
void cuartconfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}
