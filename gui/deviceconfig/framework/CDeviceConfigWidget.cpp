#include "CDeviceConfigWidget.h"

#include "CAlarmInputConfig.h"
#include "CAlarmOutputConfig.h"
#include "CDeviceConfigPanel.h"
#include "CExceptionHandling.h"
#include "CVideoDetectConfig.h"
#include "ConfigIdSizes.h"
#include "FunctionIds.h"
#include "cuartconfig.h"

#include "deviceconfig/general/CCameraParamConfig.h"
#include "deviceconfig/general/CEncodeConfig.h"
#include "deviceconfig/general/CPTZConfig.h"
#include "deviceconfig/general/CSystemConfig.h"
#include "deviceconfig/general/CSystemVersion.h"
#include "deviceconfig/general/CChannelManagerConfig.h"
#include "deviceconfig/general/COutputModeConfig.h"
#include "deviceconfig/general/CToolManagerConfig.h"
#include "deviceconfig/maintenance/CDiskConfig.h"
#include "deviceconfig/maintenance/CRecordConfig.h"
#include "deviceconfig/maintenance/CSnapConfig.h"
#include "deviceconfig/network/CNetworkConfig.h"

#include "liveview/CDeviceTreeWidget.h"
#include "ground/CGlobalLogic.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include "PelkClient.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTabWidget>

#include <algorithm>
#include <cstring>

namespace {

// A read failed at a result of 0 or below, except the alarm inputs' read, which answers -1
// with data.
bool isFailure(int id, int result)
{
    return result <= 0 && !(id == 48 && result == -1);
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

} // namespace

CDeviceConfigWidget::CDeviceConfigWidget(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_tree = new CDeviceTreeWidget(this, 7);
    m_tree->setMinimumSize(200, 200);
    m_tree->setMaximumSize(200, 65535);
    m_tree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_tree);
    m_stack = new QStackedLayout;
    layout->addLayout(m_stack);

    m_panel = new CDeviceConfigPanel(this);
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_stack->addWidget(m_panel);
    m_uart = new cuartconfig(this);
    m_exception = new CExceptionHandling(this);
    m_videoDetect = new CVideoDetectConfig(this);
    m_alarmInput = new CAlarmInputConfig(this);
    m_alarmOutput = new CAlarmOutputConfig(this);
    m_record = new CRecordConfig(this);
    m_snap = new CSnapConfig(this);
    auto* disk = new CDiskConfig(this);
    m_disk = disk;
    auto* network = new CNetworkConfig(this);
    m_network = network;
    // The pages, in stack order; the serial page is kept, hidden, outside it.
    for (QWidget* page : {m_network, m_exception, m_videoDetect, m_alarmInput, m_alarmOutput, m_record, m_snap, m_disk}) {
        if (page)
            m_stack->addWidget(page);
    }
    if (m_uart)
        m_uart->hide();
    for (QWidget* page : {m_network, m_exception, m_videoDetect, m_alarmInput, m_alarmOutput, m_uart, m_record, m_snap, m_disk}) {
        if (page)
            connect(page, SIGNAL(returnToMainPanel()), this, SLOT(onReturnMainPanel()));
    }
    connect(this, &CDeviceConfigWidget::getSeviceWifiDevices, network, &CNetworkConfig::getSeviceWifiDevices);
    connect(this, &CDeviceConfigWidget::updateNetPMSClearPhoneInfoNum, network, &CNetworkConfig::updateNetPMSClearPhoneInfoNum);
    connect(this, &CDeviceConfigWidget::updateNetEmailTestResult, network, &CNetworkConfig::updateNetEmailTestResult);
    connect(network, &CNetworkConfig::emitSearchWifiDevices, this, &CDeviceConfigWidget::onSearchWifiDevices);
    connect(network, &CNetworkConfig::emitclearPhoneInfoNum, this, &CDeviceConfigWidget::onClearPboneInfoNum);
    addButtons();
    addGeneralPages();
    // The storage page reads its table again after an action, and takes every result of its id.
    connect(disk, &CDiskConfig::getConfigByRefush, this, &CDeviceConfigWidget::onGetDeviceConfig);
    connect(this, &CDeviceConfigWidget::updateSaveOpertionStorageInfoResult, disk,
            &CDiskConfig::onUpdateSaveOpertionStorageInfoResult);

    // The window's own slot first: the panel finds the new selection already set.
    connect(m_tree, &CDeviceTreeWidget::channelClicked, this, &CDeviceConfigWidget::onBindDeviceChannel);
    connect(m_tree, &CDeviceTreeWidget::channelClicked, m_panel, &CDeviceConfigPanel::onBindDeviceChannel);
    connect(this, &CDeviceConfigWidget::bindDeviceChannel, this, &CDeviceConfigWidget::onBindDeviceChannel);
    connect(this, &CDeviceConfigWidget::bindDeviceChannel, m_panel, &CDeviceConfigPanel::onBindDeviceChannel);
    connect(m_panel, &CDeviceConfigPanel::functionSelected, this, &CDeviceConfigWidget::onFunctionSelected);

    CGlobalLogic* facade = CGlobalLogic::instance();
    if (!facade)
        return;
    connect(facade, &CGlobalLogic::updateDeviceUpgradeProgress, m_panel, &CDeviceConfigPanel::onUpdateDeviceUpgradeProgress);
    connect(facade, &CGlobalLogic::deviceConfigUpdated, this, &CDeviceConfigWidget::onDeviceConfigUpdate);
    connect(facade, &CGlobalLogic::deviceConfigSaved, this, &CDeviceConfigWidget::onDeviceConfigSaved);
    connect(facade, &CGlobalLogic::wifiDevicesSearched, this, &CDeviceConfigWidget::onWifiDevicesSearched);
    connect(facade, &CGlobalLogic::deviceConfigGetEncodeBitRateValue, this,
            &CDeviceConfigWidget::onDeviceConfigGetEncodeBitRateValue);
    connect(facade, &CGlobalLogic::getQualifiedRate, this, &CDeviceConfigWidget::onUpdateQualifiedRate);
    connect(facade, &CGlobalLogic::updateDeviceDisconnectStatus, this, &CDeviceConfigWidget::onUpdateDeviceDisconnectStatus);
    connect(facade, &CGlobalLogic::capturePictureByDeviceConfig, this, &CDeviceConfigWidget::onCapturePictureByDeviceConfig);
    if (m_videoDetect) {
        connect(m_videoDetect, SIGNAL(catchPicture()), this, SLOT(onCatchPicture()));
        connect(this, SIGNAL(updateCapturePic(QString)), m_videoDetect, SIGNAL(updateCapturePic(QString)));
    }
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
    if (!buffers.empty() && CGlobalLogic::instance())
        new CPendingBuffers(CGlobalLogic::instance(), std::move(buffers));
}

char* CDeviceConfigWidget::pendingReadBuffer(int id) const
{
    for (const Pending& pending : m_pending)
        if (!pending.write && pending.id == id && !pending.superseded)
            return pending.buffer->data();
    return nullptr;
}

void CDeviceConfigWidget::addButtons()
{
    const struct {
        int group;
        const char* label;
        const char* tip;
        const char* icon;
        int id;
    } buttons[] = {
        {CDeviceConfigPanel::GroupGeneral, QT_TR_NOOP("System Config"), QT_TR_NOOP("System Config"), "/buttons/SystemConfig.png", fn::System},
        {CDeviceConfigPanel::GroupGeneral, QT_TR_NOOP("Network"), QT_TR_NOOP("Network"), "/buttons/Network.png", fn::Network},
        {CDeviceConfigPanel::GroupGeneral, QT_TR_NOOP("Encode Config"), QT_TR_NOOP("Encode Config"), "/buttons/EncodeConfig.png", fn::Encode},
        {CDeviceConfigPanel::GroupGeneral, QT_TR_NOOP("Camera Param"), QT_TR_NOOP("Camera Param"), "/buttons/CameraParam.png", fn::Camera},
        {CDeviceConfigPanel::GroupGeneral, QT_TR_NOOP("Overlay"), QT_TR_NOOP("Overlay"), "/buttons/OutputMode.png", fn::Overlay},
        {CDeviceConfigPanel::GroupGeneral, QT_TR_NOOP("PTZ Config"), QT_TR_NOOP("PTZ Config"), "/buttons/PTZConfig.png", fn::Ptz},
        {CDeviceConfigPanel::GroupGeneral, QT_TR_NOOP("Channel Manager"), QT_TR_NOOP("Channel Manager"), "/buttons/ChannelManager.png", fn::Channels},
        {CDeviceConfigPanel::GroupGeneral, QT_TR_NOOP("Tool Manager"), QT_TR_NOOP("Tool Manager"), "/buttons/ToolManager.png", fn::Tools},
        {CDeviceConfigPanel::GroupGeneral, QT_TR_NOOP("Version Info"), QT_TR_NOOP("Version Info"), "/buttons/VersionInfo.png", fn::Version},
        {CDeviceConfigPanel::GroupAlarm, QT_TR_NOOP("Abnormality"), QT_TR_NOOP("Exception Handling"), "/buttons/ExceptionHandling.png", fn::Exception},
        {CDeviceConfigPanel::GroupAlarm, QT_TR_NOOP("Video Detect"), QT_TR_NOOP("Video Detect"), "/buttons/VideoDetect.png", fn::VideoDetect},
        {CDeviceConfigPanel::GroupAlarm, QT_TR_NOOP("Alarm Input"), QT_TR_NOOP("Alarm Input"), "/buttons/AlarmInOut.png", fn::AlarmIn},
        {CDeviceConfigPanel::GroupAlarm, QT_TR_NOOP("Alarm Output"), QT_TR_NOOP("Alarm Output"), "/buttons/AlarmInOut.png", fn::AlarmOut},
        {CDeviceConfigPanel::GroupStorage, QT_TR_NOOP("Disk Manager"), QT_TR_NOOP("Disk Manager"), "/buttons/DiskManager.png", fn::Disk},
        {CDeviceConfigPanel::GroupStorage, QT_TR_NOOP("Record Config"), QT_TR_NOOP("Record Config"), "/buttons/RecordSettings.png", fn::Record},
        {CDeviceConfigPanel::GroupStorage, QT_TR_NOOP("Snap Config"), QT_TR_NOOP("Snap Config"), "/buttons/Pictures.png", fn::Snap},
    };
    for (const auto& b : buttons)
        m_panel->addButton(b.group, tr(b.label), tr(b.tip), QString::fromLatin1(b.icon), b.id, QString());
}

// The pages of the general folder, each in the stack and relayed to the window.
void CDeviceConfigWidget::addGeneralPages()
{
    m_system = new CSystemConfig(this);
    m_encode = new CEncodeConfig(this);
    m_camera = new CCameraParamConfig(this);
    m_ptz = new CPTZConfig(this);
    m_version = new CSystemVersion(this);
    for (QWidget* page : {m_system, m_encode, m_camera, m_ptz, m_version}) {
        m_stack->addWidget(page);
        connect(page, SIGNAL(returnToMainPanel()), this, SLOT(onReturnMainPanel()));
    }
    auto* encode = static_cast<CEncodeConfig*>(m_encode);
    connect(this, &CDeviceConfigWidget::updateEncodeBitRateValue, encode, &CEncodeConfig::updateEncodeBitRateValue);
    connect(this, &CDeviceConfigWidget::updateQualifiedRate, encode, &CEncodeConfig::updateQualifiedRate);
    connect(encode, &CEncodeConfig::getCodeStearmValue, this, &CDeviceConfigWidget::ongetCodeStearmValue);
    connect(encode, &CEncodeConfig::getCodeStreamValueByFrameChanged, this,
            &CDeviceConfigWidget::ongetCodeStearmValueByFrameChanged);
    // The container's saveConfig carries the snapshot page's saves, which the page's own link
    // to this window already delivers once it has been shown: a second link would send each
    // save twice, the second landing after whatever the device was told in between.

    m_tools = new CToolManagerConfig(this);
    m_stack->addWidget(m_tools);
    connect(m_tools, &CToolManagerConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(this, &CDeviceConfigWidget::updateUserManagerResult, m_tools, &CToolManagerConfig::updateUserManagerResult);
    connect(this, &CDeviceConfigWidget::updateUserManagerInfo, m_tools, &CToolManagerConfig::updateUserManagerInfo);
    connect(this, &CDeviceConfigWidget::updateDeviceExportConfig, m_tools, &CToolManagerConfig::updateDeviceExportConfig);
    connect(this, &CDeviceConfigWidget::updateDeviceImportConfigResult, m_tools,
            &CToolManagerConfig::updateDeviceImportConfigResult);
    connect(m_tools, &CToolManagerConfig::startUpgrade, this, &CDeviceConfigWidget::onStartUpgrade);
    connect(m_tools, &CToolManagerConfig::getCurrentDeviceID, this, &CDeviceConfigWidget::onGetCurrentDeviceID);

    m_overlay = new COutputModeConfig(this);
    m_stack->addWidget(m_overlay);
    connect(m_overlay, &COutputModeConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(m_overlay, &COutputModeConfig::capture, this, &CDeviceConfigWidget::onCatchPicture);
    connect(this, &CDeviceConfigWidget::updateCapturePic, m_overlay, &COutputModeConfig::onUpdateCapturePic);
    connect(this, &CDeviceConfigWidget::deviceChanged, m_overlay, &COutputModeConfig::onDeviceChanged);

    m_channels = new CChannelManagerConfig(this);
    m_stack->addWidget(m_channels);
    connect(m_channels, &CChannelManagerConfig::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    connect(this, &CDeviceConfigWidget::updateDigRemoteChannelConfig, m_channels,
            &CChannelManagerConfig::updateDigRemoteChannelConfig);
    connect(this, &CDeviceConfigWidget::updateDigRemoteChannelSearchDevice, m_channels,
            &CChannelManagerConfig::updateDigRemoteChannelSearchDevice);
    connect(this, &CDeviceConfigWidget::updateDigitalChannelModifyDeviceIP, m_channels,
            &CChannelManagerConfig::updateDigitalChannelModifyDeviceIP);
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
    switch (functionId) {
    case fn::Network:
        return m_network;
    case fn::Uart:
        return m_uart;
    case fn::Exception:
        return m_exception;
    case fn::VideoDetect:
        return m_videoDetect;
    case fn::AlarmIn:
        return m_alarmInput;
    case fn::AlarmOut:
        return m_alarmOutput;
    case fn::Disk:
        return m_disk;
    case fn::Record:
        return m_record;
    case fn::Snap:
        return m_snap;
    case fn::Tools:
        return m_tools;
    case fn::Overlay:
        return m_overlay;
    case fn::Channels:
        return m_channels;
    case fn::System:
        return m_system;
    case fn::Encode:
        return m_encode;
    case fn::Camera:
        return m_camera;
    case fn::Ptz:
        return m_ptz;
    case fn::Version:
        return m_version;
    default:
        // The pages of the other functions join the window with their own folders.
        return nullptr;
    }
}

void CDeviceConfigWidget::onFunctionSelected(int functionId)
{
    // The serial page is kept outside the stack: its id, like those of pages not yet in the
    // window, changes nothing.
    QWidget* page = pageOf(functionId);
    // The tool manager opens only once it holds a tab.
    if (page && page == m_tools && m_tools->tabs()->count() == 0)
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
    if (m_device <= 0 || !pConfig || nSize <= 0)
        return;
    int extra = -1;
    if (nType == 48) {
        Pelk_DeviceInfo info;
        CGlobalLogic::instance()->getDeviceInfo(static_cast<int>(m_device), &info);
        if (info.AlarmInputChan != 0)
            extra = 0;
        else if (info.DigitalChan > 0 && m_channel >= info.AnalogChan)
            extra = 1;
    }
    const int result = readConfig(nType, m_channel, nSize, extra);
    if (result <= 0)
        emit notifyUpdateConfigResult(nType, result);
}

int CDeviceConfigWidget::readConfig(int id, int channel, int size, int extra)
{
    if (m_device <= 0 || size <= 0)
        return -1;
    Pending pending{false, id, m_device, channel, std::make_unique<QByteArray>(size, '\0')};
    char* buffer = pending.buffer->data();
    // A page asks again each time it is shown: an answer to an earlier read of the id would
    // otherwise land after the new one was asked and show the old settings as the new.
    for (Pending& earlier : m_pending)
        if (!earlier.write && earlier.id == id)
            earlier.superseded = true;
    const int result = CGlobalLogic::instance()->getDeviceConfig(static_cast<int>(m_device), channel, id, buffer, size, extra);
    if (result > 0)
        m_pending.push_back(std::move(pending));
    return result;
}

int CDeviceConfigWidget::writeConfig(int id, int channel, const char* data, int size)
{
    if (m_device <= 0 || !data || size <= 0)
        return -1;
    if (id == 23) {
        // The clear order is one zero word; the facade keeps its own until the answer.
        const int result = CGlobalLogic::instance()->clearPmsCounter(static_cast<int>(m_device), channel);
        if (result > 0)
            m_pending.push_back(Pending{true, id, m_device, channel, nullptr});
        return result;
    }
    // The library reads the block later, on its own thread: it gets a copy that stays until
    // the result arrives.
    Pending pending{true, id, m_device, channel, std::make_unique<QByteArray>(data, size)};
    char* buffer = pending.buffer->data();
    const int result = CGlobalLogic::instance()->setDeviceConfig(static_cast<int>(m_device), channel, id, buffer, size);
    if (result > 0)
        m_pending.push_back(std::move(pending));
    else
        pending.buffer->fill('\0'); // the block may hold a password
    return result;
}

void CDeviceConfigWidget::onSaveDeviceConfig(int nType, char* pConfig, int nSize)
{
    if (m_device <= 0 || !pConfig || nSize <= 0)
        return;
    if (nType == 23)
        return onClearPboneInfoNum(nType, pConfig, nSize);
    // A copy goes out, never the page's block the operator goes on editing.
    const int result = writeConfig(nType, m_channel, pConfig, nSize);
    if (result <= 0)
        emit notifySaveConfigResult(nType, result);
}

int CDeviceConfigWidget::sendDeviceConfig(int nType, const char* pConfig, int nSize)
{
    if (m_device <= 0 || !pConfig || nSize <= 0)
        return PELK_ERR_INVALID_PARAM;
    return writeConfig(nType, m_channel, pConfig, nSize);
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
    const auto found = std::find_if(m_pending.begin(), m_pending.end(), [pData](const Pending& p) {
        return !p.write && p.buffer->constData() == pData;
    });
    if (found == m_pending.end())
        return;
    const std::unique_ptr<QByteArray> buffer = std::move(found->buffer);
    const bool superseded = found->superseded;
    m_pending.erase(found);
    if (superseded)
        return;

    // The remote channel dialog asks 62 and 63 for a digital channel or none, whatever the
    // selection: their answers reach it for any channel, and so do their failures.
    const bool remote = nType == 62 || nType == 63;
    if (lDeviceID != m_device || (nChannel != m_channel && !remote))
        return;
    if (remote && nResult <= 0) {
        if (nType == 62)
            emit updateDigRemoteChannelConfig(lDeviceID, nChannel, nType, nullptr, nResult);
        else
            emit updateDigRemoteChannelSearchDevice(lDeviceID, nChannel, nType, nullptr, nResult, nSize);
        return;
    }
    if (isFailure(nType, nResult)) {
        emit notifyUpdateConfigResult(nType, nResult);
        return;
    }
    const int expected = cfg::blockSize(nType);
    if (expected > 0 && nSize != expected) {
        // A block of another size is no block of this id: the page is told, never left busy.
        emit notifyUpdateConfigResult(nType, PELK_ERR_INVALID_PARAM);
        return;
    }
    char* data = buffer->data();
    switch (nType) {
    case 60:
        emit updateUserManagerInfo(lDeviceID, nChannel, nType, data, nResult);
        return;
    case 62:
        emit updateDigRemoteChannelConfig(lDeviceID, nChannel, nType, data, nResult);
        return;
    case 63:
        emit updateDigRemoteChannelSearchDevice(lDeviceID, nChannel, nType, data, nResult, nSize);
        return;
    case 67:
        emit updateDeviceExportConfig(lDeviceID, nChannel, nType, data, nResult);
        break;
    default:
        break;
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
    m_pending.erase(found);

    if (nType == 23) {
        emit updateNetPMSClearPhoneInfoNum(nResult);
        return;
    }
    if (nType == 6) {
        emit updateNetEmailTestResult(lDeviceID, nChannel, nResult);
        return;
    }
    if (nType >= 53 && nType <= 59)
        emit updateUserManagerResult(lDeviceID, nChannel, nType, nResult);
    if (nType == 64) {
        emit updateDigitalChannelModifyDeviceIP(lDeviceID, nChannel, nType, nResult);
        return;
    }
    if (nType == 40 && nResult == -40) {
        FancyMessageBox::showMessage(tr("channel name is too long"));
        return;
    }
    if (nType == 34) {
        emit updateSaveOpertionStorageInfoResult(lDeviceID, nChannel, nType, nResult);
        return;
    }
    if (nResult != -100) {
        emit notifySaveConfigResult(nType, nResult);
        if (nType == 67)
            emit updateDeviceImportConfigResult(lDeviceID, nChannel, nType, nResult);
        return;
    }
    if (nType == 67) {
        emit updateDeviceImportConfigResult(lDeviceID, nChannel, nType, nResult);
        return;
    }
    askReboot(lDeviceID);
}

void CDeviceConfigWidget::askReboot(long deviceId)
{
    const QString text = tr("Save Config") + QLatin1Char(' ') + CGlobalLogic::getErrorText(-100) + QLatin1Char(',')
                         + tr("Whether to restart immediately?");
    // Only the first button reboots; Escape and closing the box answer -1.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), text, tr("Yes"), tr("No")) == 0)
        CGlobalLogic::instance()->rebootDevice(static_cast<int>(deviceId));
}

void CDeviceConfigWidget::onBindDeviceChannel(long lDeviceID, int nChannel)
{
    if (lDeviceID != m_device || nChannel != m_channel) {
        m_device = lDeviceID;
        m_channel = nChannel;
        Pelk_DeviceInfo info;
        const int found = lDeviceID > 0 ? CGlobalLogic::instance()->getDeviceInfo(static_cast<int>(lDeviceID), &info) : 0;
        if (nChannel == -1 || found <= 0 || info.Vendor != 0)
            onReturnMainPanel();
        else
            onUpdateCurrentConfigPage();
    }
    emit deviceChanged(lDeviceID, nChannel);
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
    if (m_device <= 0 || !block)
        return;
    // The library reads the question later on its own thread: it gets a copy of the block and
    // of the words as they are now, kept until its answer, while the page goes on editing.
    constexpr int kBlock = 3915212;
    constexpr int kWords = 32 * 4;
    Question question{m_device, stream, format != nullptr,
                      std::make_unique<QByteArray>(kBlock + kWords + kFormatBytes, '\0')};
    char* copy = question.buffer->data();
    std::memcpy(copy, block, kBlock);
    if (words)
        std::memcpy(copy + kBlock, words, kWords);
    if (format)
        std::memcpy(copy + kBlock + kWords, format, kFormatBytes);
    auto* logic = CGlobalLogic::instance();
    const int result = format ? logic->getDeviceEncodeConfigBitRateValueByFrameChanged(
                                    static_cast<int>(m_device), m_channel, copy, channel, copy + kBlock + kWords, stream)
                              : logic->getDeviceEncodeConfigBitRateValue(static_cast<int>(m_device), m_channel, copy,
                                                                         channel, stream,
                                                                         reinterpret_cast<int*>(copy + kBlock));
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
    if (m_device <= 0)
        return;
    const int result = CGlobalLogic::instance()->searchWifiDevices(static_cast<int>(m_device), m_channel);
    if (result <= 0)
        emit notifyUpdateConfigResult(20, result);
}

void CDeviceConfigWidget::onWifiDevicesSearched(long lDeviceID, int nChannel, QByteArray list, int nResult)
{
    if (lDeviceID != m_device || nChannel != m_channel)
        return;
    if (nResult <= 0 || list.size() != CGlobalLogic::kWifiListSize) {
        emit notifyUpdateConfigResult(20, nResult <= 0 ? nResult : PELK_ERR_INVALID_PARAM);
        return;
    }
    emit getSeviceWifiDevices(list.data());
}

void CDeviceConfigWidget::onClearPboneInfoNum(int, char*, int)
{
    static const char order[4] = {};
    const int result = writeConfig(23, m_channel, order, static_cast<int>(sizeof order));
    if (result <= 0)
        emit updateNetPMSClearPhoneInfoNum(result);
}

void CDeviceConfigWidget::onCatchPicture()
{
    CGlobalLogic::instance()->captureByChannel(static_cast<int>(m_device), m_channel < 0 ? 0 : m_channel, 0);
}

void CDeviceConfigWidget::onCapturePictureByDeviceConfig(long, int, int, QString path)
{
    emit updateCapturePic(path);
}

void CDeviceConfigWidget::onGetCurrentDeviceID(long& lDeviceID)
{
    lDeviceID = m_device;
}

void CDeviceConfigWidget::onStartUpgrade(char* fileName, int value, int kind)
{
    if (fileName)
        CGlobalLogic::instance()->startDeviceUpgrade(static_cast<int>(m_device), QString::fromLocal8Bit(fileName), value, kind);
}

void CDeviceConfigWidget::onUpdateDeviceDisconnectStatus(long lDeviceID, int nStatus)
{
    if (lDeviceID != m_device || lDeviceID <= 0)
        return;
    Pelk_DeviceInfo info;
    if (CGlobalLogic::instance()->getDeviceInfo(static_cast<int>(lDeviceID), &info) > 0 && nStatus == 1)
        emit bindDeviceChannel(lDeviceID, m_channel);
    else
        emit bindDeviceChannel(0, 0);
}
