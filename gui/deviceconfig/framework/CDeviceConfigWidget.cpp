#include "CDeviceConfigWidget.h"

#include "CAlarmInputConfig.h"
#include "CAlarmOutputConfig.h"
#include "CConfigPageBase.h"
#include "CDeviceConfigPanel.h"
#include "CExceptionHandling.h"
#include "CVideoDetectConfig.h"
#include "ConfigIdSizes.h"
#include "ConfigLayouts.h"
#include "ConfigPageTable.h"
#include "FunctionIds.h"
#include "PageButtons.h"
#include "cuartconfig.h"

#include "deviceconfig/general/CCameraParamConfig.h"
#include "deviceconfig/general/CEncodeConfig.h"
#include "deviceconfig/general/CPTZConfig.h"
#include "deviceconfig/general/CSystemConfig.h"
#include "deviceconfig/general/CSystemVersion.h"
#include "deviceconfig/general/CChannelManagerConfig.h"
#include "deviceconfig/general/COutputModeConfig.h"
#include "deviceconfig/general/CToolManagerConfig.h"
#include "deviceconfig/general/GeneralLayouts.h"
#include "deviceconfig/maintenance/CDiskConfig.h"
#include "deviceconfig/maintenance/CRecordConfig.h"
#include "deviceconfig/maintenance/CSnapConfig.h"
#include "deviceconfig/network/CNetworkConfig.h"

#include "liveview/CDeviceTree.h"
#include "liveview/CDeviceTreeView.h"
#include "liveview/CDeviceTreeWidget.h"
#include "ground/CLogicTexts.h"
#include "ground/CLogicSignals.h"
#include "ground/IDeviceConfigLogic.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include "PelkClient.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

// A read failed at a result of 0 or below, except the alarm inputs' read, which answers -1
// with data.
bool isFailure(int id, int result)
{
    return result <= 0 && !(id == cfg::IdAlarmIn && result == cfg::ResultAlarmInputsWithData);
}

// Buffers of reads and writes still out when the window goes: the library may write into them
// until it stops, which happens before the facade's children are deleted.
class CPendingBuffers : public QObject
{
public:
    CPendingBuffers(QObject* parent, std::vector<std::unique_ptr<QByteArray>> buffers)
        : QObject(parent), m_buffers(std::move(buffers))
    {
    }

private:
    std::vector<std::unique_ptr<QByteArray>> m_buffers;
};

// The line beside Apply, OK and Cancel that `holder` (a page or a tab container) shows, or null.
QLabel* notReadLineOf(const QWidget* holder)
{
    return holder->findChild<QLabel*>(QString::fromLatin1(pagebuttons::kNotReadName), Qt::FindDirectChildrenOnly);
}

// The page whose block Apply and OK of `holder` save: the holder itself, or its tab in front.
CConfigPageBase* pageInFront(QWidget* holder)
{
    if (auto* page = qobject_cast<CConfigPageBase*>(holder))
        return page;
    auto* tabs = holder->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return tabs ? qobject_cast<CConfigPageBase*>(tabs->currentWidget()) : nullptr;
}

template <typename Page>
Page* pageAs(const CDeviceConfigWidget* window, int functionId)
{
    return qobject_cast<Page*>(window->pageOf(functionId));
}

} // namespace

CDeviceConfigWidget::CDeviceConfigWidget(IDeviceConfigLogic* logic, const CDeviceTrees& devices, QWidget* parent)
    : QWidget(parent), m_logic(logic)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_tree = new CDeviceTreeWidget(this, 7, devices);
    m_tree->setMinimumSize(200, 200);
    m_tree->setMaximumSize(200, 65535);
    m_tree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_tree);
    m_stack = new QStackedLayout;
    layout->addLayout(m_stack);

    m_panel = new CDeviceConfigPanel(this);
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_stack->addWidget(m_panel);
    addPages();
    connectContainers();

    // The window's own slot first: the panel finds the new selection already set.
    connect(m_tree, &CDeviceTreeWidget::channelClicked, this, &CDeviceConfigWidget::onBindDeviceChannel);
    connect(m_tree, &CDeviceTreeWidget::channelClicked, m_panel, &CDeviceConfigPanel::onBindDeviceChannel);
    connect(this, &CDeviceConfigWidget::bindDeviceChannel, this, &CDeviceConfigWidget::onBindDeviceChannel);
    connect(this, &CDeviceConfigWidget::bindDeviceChannel, m_panel, &CDeviceConfigPanel::onBindDeviceChannel);
    connect(m_panel, &CDeviceConfigPanel::functionSelected, this, &CDeviceConfigWidget::onFunctionSelected);

    CLogicSignals* answers = m_logic ? m_logic->notifier() : nullptr;
    if (!answers)
        return;
    // The panel's upgrade toasts name the device by its address.
    m_panel->setDeviceRecords(m_logic);
    connect(answers, &CLogicSignals::updateDeviceUpgradeProgress, m_panel,
            &CDeviceConfigPanel::onUpdateDeviceUpgradeProgress);
    connect(answers, &CLogicSignals::deviceConfigUpdated, this, &CDeviceConfigWidget::onDeviceConfigUpdate);
    connect(answers, &CLogicSignals::deviceConfigSaved, this, &CDeviceConfigWidget::onDeviceConfigSaved);
    connect(answers, &CLogicSignals::wifiDevicesSearched, this, &CDeviceConfigWidget::onWifiDevicesSearched);
    connect(answers, &CLogicSignals::deviceConfigGetEncodeBitRateValue, this,
            &CDeviceConfigWidget::onDeviceConfigGetEncodeBitRateValue);
    connect(answers, &CLogicSignals::getQualifiedRate, this, &CDeviceConfigWidget::onUpdateQualifiedRate);
    connect(answers, &CLogicSignals::updateDeviceDisconnectStatus, this,
            &CDeviceConfigWidget::onUpdateDeviceDisconnectStatus);
    connect(answers, &CLogicSignals::capturePictureByDeviceConfig, this,
            &CDeviceConfigWidget::onCapturePictureByDeviceConfig);
    connect(answers, &CLogicSignals::deviceRemoved, this, &CDeviceConfigWidget::onDeviceRemoved);
}

CDeviceConfigWidget::~CDeviceConfigWidget()
{
    std::vector<std::unique_ptr<QByteArray>> buffers;
    for (Pending& pending : m_pending)
        buffers.push_back(std::move(pending.buffer));
    m_pending.clear();
    for (Question& question : m_questions)
        buffers.push_back(std::move(question.buffer));
    m_questions.clear();
    if (!buffers.empty() && m_logic && m_logic->notifier())
        new CPendingBuffers(m_logic->notifier(), std::move(buffers));
}

CDeviceConfigWidget* CDeviceConfigWidget::enclosing(const QWidget* widget)
{
    for (QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget())
        if (auto* window = qobject_cast<CDeviceConfigWidget*>(ancestor))
            return window;
    return nullptr;
}

char* CDeviceConfigWidget::pendingReadBuffer(int id, const CConfigPageBase* page) const
{
    for (const Pending& pending : m_pending)
        if (!pending.write && pending.id == id && !pending.superseded && (!page || pending.page == page))
            return pending.buffer->data();
    return nullptr;
}

void CDeviceConfigWidget::addPages()
{
    // Each function's own page (the rows that are no container's tab), in the panel's order.
    int count = 0;
    const cfg::PageRow* rows = cfg::pageRows(count);
    for (int i = 0; i < count; ++i) {
        const cfg::PageRow& row = rows[i];
        if (row.tab || !row.create || row.capability == cfg::kPlacedOnly)
            continue;
        QWidget* page = row.create(this);
        m_pages.push_back({row.function, page});
        connect(page, SIGNAL(returnToMainPanel()), this, SLOT(onReturnMainPanel()));
        if (row.group == 0) {
            page->hide();
            continue;
        }
        m_stack->addWidget(page);
        m_panel->addButton(row.group, tr(row.label), tr(row.tip), QString::fromLatin1(row.icon), row.function,
                           QString());
    }
}

// The relays between the window and the containers that take more than the page cycle.
void CDeviceConfigWidget::connectContainers()
{
    auto* network = pageAs<CNetworkConfig>(this, fn::Network);
    connect(this, &CDeviceConfigWidget::getSeviceWifiDevices, network, &CNetworkConfig::getSeviceWifiDevices);
    connect(this, &CDeviceConfigWidget::updateNetPMSClearPhoneInfoNum, network,
            &CNetworkConfig::updateNetPMSClearPhoneInfoNum);
    connect(this, &CDeviceConfigWidget::updateNetEmailTestResult, network, &CNetworkConfig::updateNetEmailTestResult);
    connect(network, &CNetworkConfig::emitSearchWifiDevices, this, &CDeviceConfigWidget::onSearchWifiDevices);
    connect(network, &CNetworkConfig::emitclearPhoneInfoNum, this, &CDeviceConfigWidget::onClearPboneInfoNum);

    auto* encode = pageAs<CEncodeConfig>(this, fn::Encode);
    connect(this, &CDeviceConfigWidget::updateEncodeBitRateValue, encode, &CEncodeConfig::updateEncodeBitRateValue);
    connect(this, &CDeviceConfigWidget::updateQualifiedRate, encode, &CEncodeConfig::updateQualifiedRate);
    connect(encode, &CEncodeConfig::getCodeStearmValue, this, &CDeviceConfigWidget::ongetCodeStearmValue);
    connect(encode, &CEncodeConfig::getCodeStreamValueByFrameChanged, this,
            &CDeviceConfigWidget::ongetCodeStearmValueByFrameChanged);
    // The container's saveConfig carries the snapshot page's saves, which the page itself
    // already sends through this window once it has been shown: a second link would send each
    // save twice, the second landing after whatever the device was told in between.

    auto* tools = pageAs<CToolManagerConfig>(this, fn::Tools);
    connect(this, &CDeviceConfigWidget::updateUserManagerResult, tools, &CToolManagerConfig::updateUserManagerResult);
    connect(this, &CDeviceConfigWidget::updateUserManagerInfo, tools, &CToolManagerConfig::updateUserManagerInfo);
    connect(this, &CDeviceConfigWidget::updateDeviceExportConfig, tools, &CToolManagerConfig::updateDeviceExportConfig);
    connect(this, &CDeviceConfigWidget::updateDeviceImportConfigResult, tools,
            &CToolManagerConfig::updateDeviceImportConfigResult);
    connect(tools, &CToolManagerConfig::startUpgrade, this, &CDeviceConfigWidget::onStartUpgrade);
    connect(tools, &CToolManagerConfig::getCurrentDeviceID, this, &CDeviceConfigWidget::onGetCurrentDeviceID);

    auto* overlay = pageAs<COutputModeConfig>(this, fn::Overlay);
    connect(overlay, &COutputModeConfig::capture, this, &CDeviceConfigWidget::onCatchPicture);
    connect(this, &CDeviceConfigWidget::updateCapturePic, overlay, &COutputModeConfig::onUpdateCapturePic);
    connect(this, &CDeviceConfigWidget::deviceChanged, overlay, &COutputModeConfig::onDeviceChanged);

    auto* disk = pageAs<CDiskConfig>(this, fn::Disk);
    // The storage page reads its table again after an action; the reply is the page's own.
    connect(disk, &CDiskConfig::getConfigByRefush, this, [this, disk](int id, char* block, int size) {
        if (block)
            requestRead(disk, id, size);
    });
    connect(this, &CDeviceConfigWidget::updateSaveOpertionStorageInfoResult, disk,
            &CDiskConfig::onUpdateSaveOpertionStorageInfoResult);

    QWidget* videoDetect = pageOf(fn::VideoDetect);
    connect(videoDetect, SIGNAL(catchPicture()), this, SLOT(onCatchPicture()));
    connect(this, SIGNAL(updateCapturePic(QString)), videoDetect, SIGNAL(updateCapturePic(QString)));

    auto* channels = pageAs<CChannelManagerConfig>(this, fn::Channels);
    connect(this, &CDeviceConfigWidget::updateDigRemoteChannelConfig, channels,
            &CChannelManagerConfig::updateDigRemoteChannelConfig);
    connect(this, &CDeviceConfigWidget::updateDigRemoteChannelSearchDevice, channels,
            &CChannelManagerConfig::updateDigRemoteChannelSearchDevice);
    connect(this, &CDeviceConfigWidget::updateDigitalChannelModifyDeviceIP, channels,
            &CChannelManagerConfig::updateDigitalChannelModifyDeviceIP);

    // A container's Apply and OK save the tab in front: they follow that tab's read.
    for (const auto& [function, container] : m_pages) {
        Q_UNUSED(function)
        auto* tabs = container->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
        if (tabs && notReadLineOf(container) && !qobject_cast<CConfigPageBase*>(container))
            connect(tabs, &QTabWidget::currentChanged, this, [this, holder = container] { showReadState(holder); });
    }
}

void CDeviceConfigWidget::selectDevice(long deviceId)
{
    m_tree->selectDevice(deviceId);
}

void CDeviceConfigWidget::showEvent(QShowEvent* event)
{
    m_stack->setCurrentWidget(m_panel);
    QWidget::showEvent(event);
}

QWidget* CDeviceConfigWidget::pageOf(int functionId) const
{
    for (const auto& [function, page] : m_pages)
        if (function == functionId)
            return page;
    return nullptr;
}

void CDeviceConfigWidget::onFunctionSelected(int functionId)
{
    // The serial page is kept outside the stack: its id, like those of pages not yet in the
    // window, changes nothing.
    QWidget* page = pageOf(functionId);
    // The tool manager opens only once it holds a tab.
    if (auto* tools = qobject_cast<CToolManagerConfig*>(page); tools && tools->tabs()->count() == 0)
        return;
    if (page && m_stack->indexOf(page) >= 0)
        m_stack->setCurrentWidget(page);
}

void CDeviceConfigWidget::onReturnMainPanel()
{
    m_stack->setCurrentWidget(m_panel);
}

void CDeviceConfigWidget::onGetDeviceConfig(int nType, char* pConfig, int nSize)
{
    if (pConfig)
        requestRead(nullptr, nType, nSize);
}

void CDeviceConfigWidget::requestRead(CConfigPageBase* page, int id, int size)
{
    if (m_selection.device <= 0 || size <= 0)
        return;
    int extra = -1;
    if (id == cfg::IdAlarmIn) {
        Pelk_DeviceInfo info;
        m_logic->getDeviceInfo(static_cast<int>(m_selection.device), &info);
        if (info.AlarmInputChan != 0)
            extra = 0;
        else if (info.DigitalChan > 0 && m_selection.channel >= info.AnalogChan)
            extra = 1;
    }
    // What was said of the page's last read no longer holds once it asks anew.
    if (page && id == page->configId())
        setUnread(page, false);
    const int result = startRead(page, id, m_selection.channel, size, extra);
    if (result <= 0)
        readFailed(page, id, result);
}

int CDeviceConfigWidget::readConfig(int id, int channel, int size, int extra)
{
    return startRead(nullptr, id, channel, size, extra);
}

int CDeviceConfigWidget::startRead(CConfigPageBase* page, int id, int channel, int size, int extra)
{
    if (m_selection.device <= 0 || size <= 0)
        return -1;
    Pending pending{false,          id, m_selection.device, channel, std::make_unique<QByteArray>(size, '\0'), page,
                    page != nullptr};
    char* buffer = pending.buffer->data();
    // A page asks again each time it is shown: an answer to its earlier read of the id would
    // otherwise land after the new one was asked and show the old settings as the new.
    for (Pending& earlier : m_pending)
        if (!earlier.write && earlier.id == id && earlier.paged == pending.paged && earlier.page == page)
            earlier.superseded = true;
    const int result = m_logic->getDeviceConfig(static_cast<int>(m_selection.device), channel, id, buffer, size, extra);
    if (result > 0)
        m_pending.push_back(std::move(pending));
    return result;
}

int CDeviceConfigWidget::writeConfig(int id, int channel, const char* data, int size)
{
    return startWrite(nullptr, id, channel, data, size);
}

int CDeviceConfigWidget::startWrite(CConfigPageBase* page, int id, int channel, const char* data, int size)
{
    if (m_selection.device <= 0 || !data || size <= 0)
        return -1;
    if (id == cfg::IdPmsClear) {
        // The clear order is one zero word; the facade keeps its own until the answer.
        const int result = m_logic->clearPmsCounter(static_cast<int>(m_selection.device), channel);
        if (result > 0)
            m_pending.push_back(Pending{true, id, m_selection.device, channel, nullptr, page, page != nullptr});
        return result;
    }
    // The library reads the block later, on its own thread: it gets a copy that stays until
    // the result arrives.
    Pending pending{true,           id, m_selection.device, channel, std::make_unique<QByteArray>(data, size), page,
                    page != nullptr};
    char* buffer = pending.buffer->data();
    const int result = m_logic->setDeviceConfig(static_cast<int>(m_selection.device), channel, id, buffer, size);
    if (result > 0)
        m_pending.push_back(std::move(pending));
    else
        pending.buffer->fill('\0'); // the block may hold a password
    return result;
}

void CDeviceConfigWidget::onSaveDeviceConfig(int nType, char* pConfig, int nSize)
{
    requestWrite(nullptr, nType, pConfig, nSize);
}

void CDeviceConfigWidget::requestWrite(CConfigPageBase* page, int id, const char* data, int size)
{
    if (m_selection.device <= 0 || !data || size <= 0)
        return;
    if (id == cfg::IdPmsClear)
        return onClearPboneInfoNum(id, nullptr, size);
    // A copy goes out, never the page's block the operator goes on editing.
    const int result = startWrite(page, id, m_selection.channel, data, size);
    if (result <= 0)
        saveDone(page, id, result);
}

void CDeviceConfigWidget::readFailed(CConfigPageBase* page, int id, int result)
{
    if (page)
        page->onNotifyUpdateResult(id, result);
    if (page && id == page->configId())
        setUnread(page, true);
    emit notifyUpdateConfigResult(id, result);
    // A page kept open across a click on another device or channel still holds the values of
    // the one before: shown under the new selection they would read as its settings. Leave it
    // once the toast has named the failure (a read refused at once fails inside the page's
    // show, where the stack is not to be switched).
    if (page && page->showsOtherSelection())
        QMetaObject::invokeMethod(
            this, [this, shown = QPointer<CConfigPageBase>(page)] { leaveStalePage(shown); }, Qt::QueuedConnection);
}

void CDeviceConfigWidget::setUnread(CConfigPageBase* page, bool unread)
{
    m_unread.removeAll(QPointer<CConfigPageBase>());
    const bool marked = m_unread.contains(page);
    if (unread && !marked)
        m_unread.append(page);
    else if (!unread && marked)
        m_unread.removeAll(page);
    for (QWidget* holder = page; holder && holder != this; holder = holder->parentWidget())
        if (notReadLineOf(holder))
            return showReadState(holder);
}

void CDeviceConfigWidget::showReadState(QWidget* holder)
{
    QLabel* line = notReadLineOf(holder);
    if (!line)
        return;
    CConfigPageBase* page = pageInFront(holder);
    const bool unread = page && m_unread.contains(page);
    line->setText(unread ? tr("The settings could not be read from the device: there is nothing to apply") : QString());
    line->setVisible(unread);
    for (QToolButton* button : holder->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString form = button->property("formName").toString();
        if (form == QLatin1String("toolButtonApply") || form == QLatin1String("toolButtonOK"))
            button->setEnabled(!unread);
    }
}

void CDeviceConfigWidget::leaveStalePage(CConfigPageBase* page)
{
    QWidget* current = m_stack->currentWidget();
    if (!page || !page->isVisible() || page->blockLoaded() || !page->showsOtherSelection() || current == m_panel)
        return;
    if (current == page || (current && current->isAncestorOf(page)))
        onReturnMainPanel();
}

void CDeviceConfigWidget::saveDone(CConfigPageBase* page, int id, int result)
{
    if (page)
        page->onNotifySavedResult(id, result);
    emit notifySaveConfigResult(id, result);
}

int CDeviceConfigWidget::sendDeviceConfig(int nType, const char* pConfig, int nSize)
{
    if (m_selection.device <= 0 || !pConfig || nSize <= 0)
        return PELK_ERR_INVALID_PARAM;
    return writeConfig(nType, m_selection.channel, pConfig, nSize);
}

void CDeviceConfigWidget::onDeviceConfigUpdate(long lDeviceID, int nChannel, int nType, const char* pData, int nSize,
                                               int nResult)
{
    // Only replies into a buffer of this window are read: the facade reports the reads of every
    // window, and another's buffer is not this window's to read.
    const auto asked = std::find_if(m_questions.begin(), m_questions.end(), [pData](const Question& q) {
        return q.frameChanged && q.buffer->constData() == pData;
    });
    if (asked != m_questions.end()) {
        m_questions.erase(asked); // the library is done with a frame-rate question's copy
        return;
    }
    const auto found = std::find_if(m_pending.begin(), m_pending.end(),
                                    [pData](const Pending& p) { return !p.write && p.buffer->constData() == pData; });
    if (found == m_pending.end())
        return;
    const std::unique_ptr<QByteArray> buffer = std::move(found->buffer);
    const bool superseded = found->superseded;
    // The page that asked; one closed meanwhile gets nothing, and nobody else gets its answer.
    CConfigPageBase* const page = found->page.data();
    const bool orphaned = found->paged && !page;
    m_pending.erase(found);
    if (superseded || orphaned)
        return;

    // The remote channel dialog asks for a digital channel or none, whatever the selection:
    // its answers reach it for any channel, and so do their failures.
    const bool remote = nType == cfg::IdRemoteChannel || nType == cfg::IdRemoteSearch;
    if (lDeviceID != m_selection.device || (nChannel != m_selection.channel && !remote))
        return;
    if (remote && nResult <= 0) {
        if (nType == cfg::IdRemoteChannel)
            emit updateDigRemoteChannelConfig(lDeviceID, nChannel, nType, nullptr, nResult);
        else
            emit updateDigRemoteChannelSearchDevice(lDeviceID, nChannel, nType, nullptr, nResult, nSize);
        return;
    }
    if (isFailure(nType, nResult))
        return readFailed(page, nType, nResult);
    const int expected = cfg::blockSize(nType);
    if (expected > 0 && nSize != expected) {
        // A block of another size is no block of this id: the page is told, never left busy.
        return readFailed(page, nType, PELK_ERR_INVALID_PARAM);
    }
    char* data = buffer->data();
    switch (nType) {
    case cfg::IdUsersAgain:
        emit updateUserManagerInfo(lDeviceID, nChannel, nType, data, nResult);
        return;
    case cfg::IdRemoteChannel:
        emit updateDigRemoteChannelConfig(lDeviceID, nChannel, nType, data, nResult);
        return;
    case cfg::IdRemoteSearch:
        emit updateDigRemoteChannelSearchDevice(lDeviceID, nChannel, nType, data, nResult, nSize);
        return;
    case cfg::IdImportExport:
        emit updateDeviceExportConfig(lDeviceID, nChannel, nType, data, nResult);
        break;
    default:
        break;
    }
    if (page) {
        page->onUpdateConfig(nType, lDeviceID, nChannel, data);
        if (nType == page->configId())
            setUnread(page, false);
    }
    emit updateConfig(nType, lDeviceID, nChannel, data);
}

void CDeviceConfigWidget::onDeviceConfigSaved(long lDeviceID, int nChannel, int nType, int nResult)
{
    const auto found = std::find_if(m_pending.begin(), m_pending.end(), [&](const Pending& p) {
        return p.write && p.id == nType && p.device == lDeviceID && p.channel == nChannel;
    });
    if (found == m_pending.end())
        return; // another window's write
    // A request may carry a password: its copy does not outlive the answer. (Orders the facade
    // keeps a copy of itself have none here.)
    if (found->buffer)
        found->buffer->fill('\0');
    CConfigPageBase* const page = found->page.data();
    m_pending.erase(found);

    if (nType == cfg::IdPmsClear) {
        emit updateNetPMSClearPhoneInfoNum(nResult);
        return;
    }
    if (nType == cfg::IdEmailTest) {
        emit updateNetEmailTestResult(lDeviceID, nChannel, nResult);
        return;
    }
    if (nType >= cfg::IdAddUser && nType <= cfg::IdDeleteGroup)
        emit updateUserManagerResult(lDeviceID, nChannel, nType, nResult);
    if (nType == cfg::IdRemoteAddress) {
        emit updateDigitalChannelModifyDeviceIP(lDeviceID, nChannel, nType, nResult);
        return;
    }
    if (nType == cfg::IdOverlay && nResult == cfg::ResultValueRefused) {
        FancyMessageBox::showMessage(tr("channel name is too long"));
        return;
    }
    if (nType == cfg::IdStorage) {
        emit updateSaveOpertionStorageInfoResult(lDeviceID, nChannel, nType, nResult);
        return;
    }
    if (nResult != cfg::ResultSavedNeedsReboot) {
        saveDone(page, nType, nResult);
        if (nType == cfg::IdImportExport)
            emit updateDeviceImportConfigResult(lDeviceID, nChannel, nType, nResult);
        return;
    }
    if (nType == cfg::IdImportExport) {
        emit updateDeviceImportConfigResult(lDeviceID, nChannel, nType, nResult);
        return;
    }
    askReboot(lDeviceID);
}

void CDeviceConfigWidget::askReboot(long deviceId)
{
    const QString text = tr("Save Config") + QLatin1Char(' ') + CLogicTexts::getErrorText(cfg::ResultSavedNeedsReboot)
        + QLatin1Char(',') + tr("Whether to restart immediately?");
    // Only the first button reboots; Escape and closing the box answer -1.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), text, tr("Yes"), tr("No")) == 0)
        m_logic->rebootDevice(static_cast<int>(deviceId));
}

void CDeviceConfigWidget::onBindDeviceChannel(long lDeviceID, int nChannel)
{
    // A new selection: a device that dropped earlier is no longer waited for.
    m_droppedDevice = 0;
    if (lDeviceID != m_selection.device || nChannel != m_selection.channel) {
        m_selection.device = lDeviceID;
        m_selection.channel = nChannel;
        Pelk_DeviceInfo info;
        const int found = lDeviceID > 0 ? m_logic->getDeviceInfo(static_cast<int>(lDeviceID), &info) : 0;
        if (nChannel == -1 || found <= 0 || !Pelk_VendorCan(info.Vendor, PELK_CAN_CONFIGURE))
            onReturnMainPanel();
        else
            onUpdateCurrentConfigPage();
    }
    emit deviceChanged(lDeviceID, nChannel);
}

void CDeviceConfigWidget::onDeviceRemoved(Pelk_DeviceInfo device)
{
    if (device.ID != m_selection.device)
        return;
    // The page on screen holds values of a device that is gone: shown under whatever the tree
    // marks now they would read as that one's settings, and Apply could only be refused.
    onReturnMainPanel();
    // Queued: the tree drops the device's rows first, and its mark lands on the new selection,
    // which the window and the panel then take as if it had been clicked.
    // A selection made meanwhile stands.
    QMetaObject::invokeMethod(
        this,
        [this, removed = static_cast<long>(device.ID)] {
            if (m_selection.device != removed)
                return;
            CDeviceTree* tree = m_tree->tree();
            tree->onLeftClicked(tree->view()->currentIndex());
        },
        Qt::QueuedConnection);
}

void CDeviceConfigWidget::onUpdateCurrentConfigPage()
{
    QWidget* current = m_stack->currentWidget();
    if (!current || !current->isVisible())
        return;
    current->hide();
    current->show();
}

void CDeviceConfigWidget::ongetCodeStearmValue(char* pConfig, int nChannel, int nStream, int* pBuffer)
{
    askBitRates(pConfig, nChannel, nullptr, nStream, pBuffer);
}

void CDeviceConfigWidget::ongetCodeStearmValueByFrameChanged(char* pConfig, int nChannel, char* pFormat, int nStream,
                                                             int* pBuffer)
{
    if (pFormat)
        askBitRates(pConfig, nChannel, pFormat, nStream, pBuffer);
}

void CDeviceConfigWidget::askBitRates(const char* block, int channel, const char* format, int stream, const int* words)
{
    if (m_selection.device <= 0 || !block)
        return;
    // The library reads the question later on its own thread: it gets a copy of the block and
    // of the words as they are now, kept until its answer, while the page goes on editing.
    constexpr int kBlock = gen::encode::kSize;
    constexpr int kWords = 32 * 4;
    Question question{m_selection.device, stream, format != nullptr,
                      std::make_unique<QByteArray>(kBlock + kWords + kFormatBytes, '\0')};
    char* copy = question.buffer->data();
    std::memcpy(copy, block, kBlock);
    if (words)
        std::memcpy(copy + kBlock, words, kWords);
    if (format)
        std::memcpy(copy + kBlock + kWords, format, kFormatBytes);
    const int result = format
        ? m_logic->getDeviceEncodeConfigBitRateValueByFrameChanged(
            static_cast<int>(m_selection.device), m_selection.channel, copy, channel, copy + kBlock + kWords, stream)
        : m_logic->getDeviceEncodeConfigBitRateValue(static_cast<int>(m_selection.device), m_selection.channel, copy,
                                                     channel, stream, reinterpret_cast<int*>(copy + kBlock));
    if (result > 0)
        m_questions.push_back(std::move(question));
}

void CDeviceConfigWidget::onDeviceConfigGetEncodeBitRateValue(long lDeviceID, int, int nStream, QByteArray block,
                                                              int nResult)
{
    // The oldest plain question of that stream is answered; a frame-rate question's copy stays
    // until the library's read note about it, which follows its answer.
    const auto found = std::find_if(m_questions.begin(), m_questions.end(), [&](const Question& q) {
        return q.device == lDeviceID && q.stream == nStream && !q.frameChanged;
    });
    if (found != m_questions.end())
        m_questions.erase(found);
    emit updateEncodeBitRateValue(nStream, block.data(), nResult);
}

void CDeviceConfigWidget::onUpdateQualifiedRate(long, int, int nStreamType, QByteArray block)
{
    emit updateQualifiedRate(nStreamType, block.data());
}

void CDeviceConfigWidget::onSearchWifiDevices(char*)
{
    // The facade searches into a list of its own and answers with a copy: the page's buffer
    // is never handed to the library.
    if (m_selection.device <= 0)
        return;
    const int result = m_logic->searchWifiDevices(static_cast<int>(m_selection.device), m_selection.channel);
    if (result <= 0)
        emit notifyUpdateConfigResult(cfg::IdWifiSearch, result);
}

void CDeviceConfigWidget::onWifiDevicesSearched(long lDeviceID, int nChannel, QByteArray list, int nResult)
{
    if (lDeviceID != m_selection.device || nChannel != m_selection.channel)
        return;
    if (nResult <= 0 || list.size() != IDeviceConfigLogic::kWifiListSize) {
        emit notifyUpdateConfigResult(cfg::IdWifiSearch, nResult <= 0 ? nResult : PELK_ERR_INVALID_PARAM);
        return;
    }
    emit getSeviceWifiDevices(list.data());
}

void CDeviceConfigWidget::onClearPboneInfoNum(int, char*, int)
{
    static const char order[4] = {};
    const int result = writeConfig(cfg::IdPmsClear, m_selection.channel, order, static_cast<int>(sizeof order));
    if (result <= 0)
        emit updateNetPMSClearPhoneInfoNum(result);
}

void CDeviceConfigWidget::onCatchPicture()
{
    m_logic->captureByChannel(static_cast<int>(m_selection.device), m_selection.channel < 0 ? 0 : m_selection.channel,
                              0);
}

void CDeviceConfigWidget::onCapturePictureByDeviceConfig(long, int, int, QString path)
{
    emit updateCapturePic(path);
}

void CDeviceConfigWidget::onGetCurrentDeviceID(long& lDeviceID)
{
    lDeviceID = m_selection.device;
}

void CDeviceConfigWidget::onStartUpgrade(char* fileName, int value, int kind)
{
    if (!fileName)
        return;
    // A refused start sends no progress at all: without this the operator would wait for one.
    const int result = m_logic->startDeviceUpgrade(static_cast<int>(m_selection.device),
                                                   QString::fromLocal8Bit(fileName), value, kind);
    if (result <= 0)
        FancyMessageBox::showMessage(tr("Upgrade Failed") + QStringLiteral(": ") + CLogicTexts::getErrorText(result));
}

void CDeviceConfigWidget::onUpdateDeviceDisconnectStatus(long lDeviceID, int nStatus)
{
    if (lDeviceID <= 0)
        return;
    Pelk_DeviceInfo info;
    const bool known = m_logic->getDeviceInfo(static_cast<int>(lDeviceID), &info) > 0;
    if (nStatus == 1 && m_selection.device == 0 && lDeviceID == m_droppedDevice) {
        // Nothing was chosen while it was away: the window takes the device's row the tree
        // marks, as a click on it would, and the panel reads it anew and works. Not the channel
        // it dropped from: the tree took the channel rows away with the drop and marks the
        // device's own row now, and that channel's buttons and pages under it would edit a
        // channel while the operator sees the device chosen.
        m_droppedDevice = 0;
        CDeviceTree* tree = m_tree->tree();
        const QModelIndex marked = tree->view()->currentIndex();
        const int kind = marked.data(ItemRole::Kind).toInt();
        const int owner = kind == NodeKind::Channel ? ItemRole::OwnerDevice : ItemRole::Id;
        const bool ofDevice = kind == NodeKind::Channel || kind == NodeKind::Device;
        if (known && ofDevice && marked.data(owner).toLongLong() == lDeviceID)
            tree->onLeftClicked(marked);
        return;
    }
    if (lDeviceID != m_selection.device)
        return;
    if (known && nStatus == 1) {
        emit bindDeviceChannel(lDeviceID, m_selection.channel);
        return;
    }
    emit bindDeviceChannel(0, 0);
    m_droppedDevice = known ? lDeviceID : 0;
}
