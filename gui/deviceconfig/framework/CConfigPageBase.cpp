/*
 * Runs the read and save cycle of one configuration block per page. Showing the page disables it
 * and requests a read; acceptReply() copies a matching answer into m_block and stamps it with its
 * device and channel, and the save sends the block only while that stamp equals the current
 * selection. A change of selection therefore needs no call here to stop an old block from being
 * sent. A reply or a failure for the page's id enables the page again, but a failure also clears
 * m_loaded.
 */
#include "CConfigPageBase.h"

#include "CDeviceConfigWidget.h"
#include "ConfigLayouts.h"
#include "ConfigPageTable.h"

#include "ground/CAppControl.h"
#include "ground/AppFunctions.h"
#include "ground/IAppControl.h"
#include "ground/CLogicTexts.h"
#include "widgets/FancyMessageBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QShowEvent>

#include <cstring>

CConfigPageBase::CConfigPageBase(QWidget* parent) : CLoadingWidget(parent) {}

void CConfigPageBase::allocate(int id, int size)
{
    m_id = id;
    // A new array replaces the old storage, so typed pointers from an earlier call go stale;
    // setConfigBuffer() sets its pointer after this. A negative size gives an empty block.
    m_block = QByteArray(qMax(size, 0), '\0');
    m_loaded = false;
}

bool CConfigPageBase::blockLoaded() const
{
    return blockLoadedFor(selection().device, selection().channel);
}

bool CConfigPageBase::blockLoadedFor(long deviceId, int channel) const
{
    return m_loaded && m_loadedDevice == deviceId && m_loadedChannel == channel;
}

bool CConfigPageBase::showsOtherSelection() const
{
    // No reply taken yet: the widgets show the form's own defaults, nobody's settings.
    if (m_loadedDevice <= 0)
        return false;
    const ConfigSelection& selected = selection();
    return m_loadedDevice != selected.device || m_loadedChannel != selected.channel;
}

void CConfigPageBase::showEvent(QShowEvent* event)
{
    CLoadingWidget::showEvent(event);
    setDisabled(true);
    if (m_id == 0)
        emit hideLoading();
    // The window must be attached before requestRead(), which reaches it through m_window and
    // otherwise only emits the signal.
    attachWindow();
    // Each show reads anew; until the answer arrives the block holds nothing a save may send.
    m_loaded = false;
    requestRead(m_id, m_block.data(), blockSize());
}

CDeviceConfigWidget* CConfigPageBase::configWindow() const
{
    // The window the page lives in; a page made outside one talks to the program's window.
    if (CDeviceConfigWidget* window = CDeviceConfigWidget::enclosing(this))
        return window;
    return qobject_cast<CDeviceConfigWidget*>(CAppControl::get()->functionWindow(AppFunctions::FuncDeviceConfig));
}

IDeviceConfigLogic* CConfigPageBase::logic() const
{
    const CDeviceConfigWidget* window = configWindow();
    return window ? window->logic() : nullptr;
}

IDeviceConfigLogic* CConfigPageBase::logicOf(const QWidget* widget)
{
    // The walk starts at the widget itself, so a page passed in directly answers with its own
    // logic.
    for (; widget; widget = widget->parentWidget())
        if (auto* page = qobject_cast<const CConfigPageBase*>(widget))
            return page->logic();
    return nullptr;
}

// m_window is a QPointer and turns null when the window is destroyed, so the next show looks for
// one again.
void CConfigPageBase::attachWindow()
{
    // Once shown, a page keeps talking to the window it found, as long as that window lives.
    if (!m_window)
        m_window = configWindow();
}

const ConfigSelection& CConfigPageBase::selection() const
{
    // The attached window comes first, then an enclosing one for a page not yet shown, and the
    // page's own selection last.
    if (m_window)
        return m_window->selection();
    if (const CDeviceConfigWidget* window = CDeviceConfigWidget::enclosing(this))
        return window->selection();
    return m_ownSelection;
}

void CConfigPageBase::setSelection(long deviceId, int channel)
{
    m_ownSelection = ConfigSelection{deviceId, channel};
}

void CConfigPageBase::requestRead(int id, char* block, int size)
{
    emit getConfig(id, block, size);
    if (m_window)
        m_window->requestRead(this, id, size);
}

void CConfigPageBase::requestWrite(int id, char* block, int size)
{
    emit saveConfig(id, block, size);
    if (m_window)
        m_window->requestWrite(this, id, block, size);
}

bool CConfigPageBase::acceptReply(int nType, long lDeviceID, int nChannel, const char* pConfig)
{
    const ConfigSelection& selected = selection();
    // A late answer is dropped here: with device 5, channel 2 selected, a reply for channel 1
    // changes neither the block nor its stamp.
    if (nType != m_id || !pConfig || lDeviceID != selected.device || nChannel != selected.channel)
        return false;
    // The window holds every reply to its id's size, which is this block's size.
    std::memcpy(m_block.data(), pConfig, static_cast<size_t>(m_block.size()));
    m_loaded = true;
    m_loadedDevice = lDeviceID;
    m_loadedChannel = nChannel;
    return true;
}

void CConfigPageBase::onUpdateConfig(int nType, long, int, char*)
{
    if (nType == m_id)
        setDisabled(false);
}

void CConfigPageBase::onSaveConfig()
{
    if (!blockLoaded()) {
        FancyMessageBox::showMessage(saveTitle(m_id) + QLatin1Char(' ') + tr("Save Config") + QLatin1Char(' ')
                                     + tr("The settings were not read from the device; nothing was sent"));
        return;
    }
    requestWrite(m_id, m_block.data(), blockSize());
}

void CConfigPageBase::onNotifyUpdateResult(int nType, int nResult)
{
    if (nType != m_id)
        return;
    // The page becomes usable again after a failed read, but onSaveConfig() refuses to send until
    // a later reply is accepted.
    m_loaded = false;
    setDisabled(false);
    // The library refuses an answer it cannot take into the block (out of range, too large) as
    // an invalid parameter: the operator reads what that means for a read.
    const QString reason = nResult == PELK_ERR_INVALID_PARAM ? tr("The device's answer could not be read")
                                                             : CLogicTexts::getErrorText(nResult);
    FancyMessageBox::showMessage(readTitle(m_id) + QLatin1Char(' ') + tr("Get Config") + QLatin1Char(' ') + reason);
}

void CConfigPageBase::onNotifySavedResult(int nType, int nResult)
{
    if (nType != m_id)
        return;
    if (nResult == cfg::ResultValueRefused && m_id == cfg::IdRecord) {
        FancyMessageBox::showMessage(tr("this time must be greater than 0 seconds"));
        return;
    }
    FancyMessageBox::showMessage(saveTitle(m_id) + QLatin1Char(' ') + tr("Save Config") + QLatin1Char(' ')
                                 + CLogicTexts::getErrorText(nResult));
}

namespace {

QString title(int id, bool save)
{
    const cfg::PageRow* row = cfg::pageRowOf(id);
    // An id without a table row, or a row without that title, ends as an empty string, so
    // translate() is not called with null.
    const char* text = row ? (save ? row->saveTitle : row->readTitle) : nullptr;
    return text ? QCoreApplication::translate("CConfigPageBase", text) : QString();
}

} // namespace

QString CConfigPageBase::readTitle(int id)
{
    return title(id, false);
}

QString CConfigPageBase::saveTitle(int id)
{
    return title(id, true);
}

bool CConfigPageBase::readChannelMask(unsigned char* mask, QComboBox* combo)
{
    if (!mask)
        return false;
    // The caller must supply 128 writable bytes. They are cleared before the combo is checked, so
    // a null combo still leaves a zeroed mask.
    std::memset(mask, 0, 128);
    if (!combo)
        return false;
    bool any = false;
    const int items = qMin(combo->count(), 128);
    for (int i = 0; i < items; ++i) {
        mask[i] |= static_cast<unsigned char>(combo->itemData(i, Qt::UserRole).toInt() & 0xFF);
        any = any || static_cast<signed char>(mask[i]) > 0;
    }
    return any;
}

quint32 CConfigPageBase::swapByteOrder(quint32 value)
{
    // The four bytes are mirrored: 0x11223344 becomes 0x44332211. The unsigned shifts drop the
    // bits that leave the word.
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}
