/*
 * Edits one tour project in a form and hands it to the logic's store. m_project is the working
 * record: loadProject fills it, the bind and unbind methods change its windows together with the
 * tile labels, and readForm adds name, stay time and layout just before store writes it.
 * m_editedIndex decides whether store appends (below 0) or replaces. Tree and tile signals lead
 * into the bind and unbind methods, and projectEdited goes out only after a successful store.
 */
#include "liveview/CTourProjectConfig.h"

#include "liveview/CDeviceTree.h"
#include "liveview/CDeviceTreeWidget.h"
#include "liveview/CVToolBtnPanel.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "ground/CLogicTexts.h"
#include "ground/CSkin.h"
#include "ground/FieldText.h"
#include "ground/ILiveViewLogic.h"
#include "widgets/FancyMessageBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cstring>
#include <iterator>

namespace {

QToolButton* commonButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("CommonToolButton"));
    button->setText(text);
    return button;
}

// Takes up spare width; one on each side of the buttons keeps them centred.
QFrame* expandingFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return frame;
}

} // namespace

CTourProjectConfig::CTourProjectConfig(ILiveViewLogic* logic, const CDeviceTrees& devices, QAbstractItemModel& views,
                                       QWidget* parent)
    : QDialog(parent), m_logic(logic)
{
    setWindowTitle(tr("Tour Config"));
    setWindowIcon(QIcon(getSkinPath() + QStringLiteral("/icons/orvane.png")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(800, 480);
    setMaximumSize(800, 480);

    auto* layout = new QGridLayout(this);
    m_name = new QLineEdit(this);
    m_name->setContextMenuPolicy(Qt::NoContextMenu);
    // This limits characters, not bytes: 32 characters of three UTF-8 bytes each make 96, so
    // readForm checks the encoded size as well.
    m_name->setMaxLength(32);
    m_stay = new QLineEdit(QStringLiteral("15"), this);
    m_stay->setContextMenuPolicy(Qt::NoContextMenu);
    // The validator lets unfinished input such as "5" stand in the field, so readForm checks the
    // range again.
    m_stay->setValidator(new QIntValidator(kMinStay, kMaxStay, m_stay));
    layout->addWidget(new QLabel(tr("Name:"), this), 0, 0);
    layout->addWidget(m_name, 0, 1);
    layout->addWidget(new QLabel(tr("StayTime:"), this), 0, 2);
    layout->addWidget(m_stay, 0, 3);
    layout->addWidget(new QLabel(tr("(Seconds)"), this), 0, 4);

    m_grid = new CVideoWnd(this);
    m_grid->initWindows(CVideoWnd::TourTile, CVideoWnd::kMaxTiles, 5);
    m_grid->SetShowWndNum(CVideoWnd::kMaxTiles);
    m_grid->SetShowWndNum(4);
    // A channel double-clicked in the tree binds the active window: there is one from the start.
    m_grid->SetActiveWnd(0);
    m_grid->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    layout->addWidget(m_grid, 1, 0, 1, 5);

    m_tree = new CDeviceTreeWidget(this, TreeUsage::TourEditor, devices, &views, logic);
    m_tree->setMinimumSize(200, 200);
    m_tree->setMaximumWidth(200);
    layout->addWidget(m_tree, 0, 5, 2, 2);

    m_panel = new CVToolBtnPanel(QList<int>(std::begin(kWindowModes), std::end(kWindowModes)),
                                 static_cast<int>(std::size(kWindowModes)), this, true);
    m_panel->setObjectName(QStringLiteral("VToolBtnPanel"));
    m_panel->setMaximumHeight(50);
    layout->addWidget(m_panel, 3, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    m_continue = commonButton(tr("Save And Continue"), this);
    m_continue->setMinimumSize(120, 35);
    m_save = commonButton(tr("Save"), this);
    m_cancel = commonButton(tr("Cancel"), this);
    // At least the English width, wider where a translation needs it ("Abbrechen").
    for (QToolButton* button : {m_save, m_cancel}) {
        button->setMinimumWidth(75);
        button->setFixedHeight(35);
    }
    // The grid and the tree give way when the window is narrow, the buttons' texts do not.
    for (QToolButton* button : {m_continue, m_save, m_cancel})
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    buttons->addWidget(expandingFrame(this));
    buttons->addWidget(m_continue);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    buttons->addWidget(expandingFrame(this));
    layout->addLayout(buttons, 3, 4, 1, 3);

    connect(m_panel, &CVToolBtnPanel::changeWindowMode, m_grid, &CVideoWnd::SetShowWndNum);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::close);
    connect(m_save, &QToolButton::clicked, this, &CTourProjectConfig::onSave);
    connect(m_continue, &QToolButton::clicked, this, &CTourProjectConfig::onContinue);
    connect(m_tree, &CDeviceTreeWidget::realPlay, this, &CTourProjectConfig::onBindChannel);
    connect(m_tree, &CDeviceTreeWidget::doubleClickedView, this, &CTourProjectConfig::onBindView);
    connect(m_grid, &CVideoWnd::wndBtnClicked, this, &CTourProjectConfig::onVideoOpration);
    // 800 px wide, or as wide as the texts need where they are longer than in English
    // (German), measured with the skin's padding, so once polished.
    ensurePolished();
    // Drops size hints cached before polishing, so that the next line measures the styled texts.
    layout->invalidate();
    // Equal minimum and maximum sizes fix the window: a hint of 860 gives a width of 860, a hint
    // of 700 stays at 800.
    const int width = qMax(800, layout->sizeHint().width());
    setMinimumSize(width, 480);
    setMaximumSize(width, 480);
}

QToolButton* CTourProjectConfig::modeButton(int mode) const
{
    return m_panel->splitButton(mode);
}

void CTourProjectConfig::loadProject(int tourIndex)
{
    if (tourIndex < 0) {
        m_editedIndex = -1;
        m_project = Pelk_ProjectInfo{};
        // The suggested name counts on from the stored projects: with three of them it is "Project
        // 4" in English.
        FieldText::copy(QStringLiteral("%1 %2").arg(tr("Project")).arg(m_logic->getTourProjectsCount() + 1),
                        m_project.Name);
        m_project.StayTime = kMinStay;
        m_project.WindowMode = 4;
    } else {
        // The record is zeroed first, so no window binding of the project loaded before can carry
        // over.
        m_project = Pelk_ProjectInfo{};
        // A project that cannot be read is not edited: saving must not write this form over
        // the project edited before.
        m_editedIndex = m_logic->getTourProject(tourIndex, &m_project) > 0 ? tourIndex : -1;
    }
    // Goes through all windows of the record, not just those the layout shows, because the tiles
    // are reused from one project to the next.
    for (int wnd = 0; wnd < PELK_WINDOWS_PER_PAGE; ++wnd) {
        const Pelk_ProjectWindow& entry = m_project.windows[wnd];
        if (entry.isValid == 0) {
            setWindowLabel(wnd, tr("Unbinding Channel"));
            continue;
        }
        Pelk_DeviceInfo device;
        if (m_logic->getDeviceInfo(entry.DeviceID, &device) > 0)
            setWindowLabel(wnd, channelLabel(device, entry.Channel, entry.Stream));
    }
    m_grid->SetShowWndNum(m_project.WindowMode);
    m_name->setText(FieldText::read(m_project.Name));
    m_stay->setText(QStringLiteral("%1").arg(m_project.StayTime));
}

// Channels are stored from 0 and shown from 1: channel 2 of "Yard" reads "Yard - 3 - Main Stream",
// while a device of type 2 reads "Yard - Main Stream". Any stream other than 0 is labelled as the
// sub stream.
QString CTourProjectConfig::channelLabel(const Pelk_DeviceInfo& device, int channel, int stream)
{
    const QString name = FieldText::read(device.Name);
    // An IP camera has one channel: its number says nothing.
    const QString head =
        device.DeviceType == 2 ? name + QStringLiteral(" - ") : QStringLiteral("%1 - %2 - ").arg(name).arg(channel + 1);
    return head + (stream == 0 ? tr("Main Stream") : tr("Sub Stream"));
}

// Changes only the tile's text; callers have to keep the matching entry of m_project in step.
void CTourProjectConfig::setWindowLabel(int wnd, const QString& text)
{
    m_grid->setWndMessage(m_grid->wndHandleAt(wnd), text);
}

QString CTourProjectConfig::windowLabel(int wnd) const
{
    const CVideoWidget* tile = m_grid->wndWidget(m_grid->wndHandleAt(wnd));
    return tile ? tile->renderArea()->message() : QString();
}

void CTourProjectConfig::onBindChannel(long deviceId, int channel, int stream, int)
{
    // The active window moves on only after a successful binding, so a refused channel leaves the
    // same window ready for another try.
    const int target = m_grid->activeWndIndex();
    if (target >= 0 && bindChannel(target, deviceId, channel, stream))
        m_grid->ActiveNext();
}

// All checks come before the first change, so a refusal leaves both label and record as they were.
bool CTourProjectConfig::bindChannel(int wnd, long deviceId, int channel, int stream)
{
    if (wnd < 0 || wnd >= PELK_WINDOWS_PER_PAGE)
        return false;
    Pelk_DeviceInfo device;
    if (m_logic->getDeviceInfo(static_cast<int>(deviceId), &device) < 1)
        return false;
    // The search covers windows the current layout hides, and it ignores the stream: a channel
    // bound as main stream in window 0 cannot be bound as sub stream in window 5. Window wnd
    // itself is skipped, so its own channel can be bound again with another stream.
    for (int other = 0; other < PELK_WINDOWS_PER_PAGE; ++other) {
        const Pelk_ProjectWindow& entry = m_project.windows[other];
        if (other != wnd && entry.isValid != 0 && entry.DeviceID == deviceId && entry.Channel == channel) {
            FancyMessageBox::showMessage(tr("Channel has been bound!"));
            return false;
        }
    }
    setWindowLabel(wnd, channelLabel(device, channel, stream));
    Pelk_ProjectWindow& entry = m_project.windows[wnd];
    entry.isValid = 1;
    entry.DeviceID = static_cast<int32_t>(deviceId);
    entry.Channel = channel;
    entry.Stream = stream;
    return true;
}

void CTourProjectConfig::unbindWindow(int wnd)
{
    if (wnd < 0 || wnd >= PELK_WINDOWS_PER_PAGE)
        return;
    setWindowLabel(wnd, tr("Unbinding Channel"));
    // A fresh entry clears isValid, which frees the channel for another window.
    m_project.windows[wnd] = Pelk_ProjectWindow{};
}

void CTourProjectConfig::onUnBindWindow(int wnd)
{
    unbindWindow(wnd);
}

void CTourProjectConfig::onVideoOpration(void* handle, Btn_Type_EX btnType)
{
    // Of the tile buttons only Btn_Stop matters here; the tile's handle is translated into the
    // window index the record uses.
    if (btnType == Btn_Stop)
        unbindWindow(m_grid->indexOfWnd(handle));
}

void CTourProjectConfig::onBindView(int viewProjectId)
{
    Pelk_ViewProjectInfo view;
    if (m_logic->getViewProject(viewProjectId, &view) < 1)
        return;
    // Checked before anything is cleared, so a view that is too large leaves the present bindings
    // alone.
    if (view.WindowMode > kMaxViewWindows) {
        FancyMessageBox::showMessage(QStringLiteral("%1 %2").arg(tr("Max Window Num is")).arg(kMaxViewWindows));
        return;
    }
    // Every window is unbound first; otherwise bindChannel could refuse a channel of the view
    // because an old binding still holds it.
    for (int wnd = 0; wnd < PELK_WINDOWS_PER_PAGE; ++wnd)
        unbindWindow(wnd);
    m_grid->SetShowWndNum(view.WindowMode);
    for (int wnd = 0; wnd < view.WindowMode && wnd < PELK_WINDOWS_PER_PAGE; ++wnd) {
        const Pelk_ProjectWindow& entry = view.windows[wnd];
        // The result is not needed: a window whose channel is refused stays unbound and the rest
        // are still copied. Name and stay time remain as entered.
        if (entry.isValid != 0)
            bindChannel(wnd, entry.DeviceID, entry.Channel, entry.Stream);
    }
}

// The record is written only after every check has passed, so a refused form leaves m_project
// unchanged.
bool CTourProjectConfig::readForm()
{
    // toInt gives 0 for text that is not a number, which the lower limit then refuses. Both limits
    // are allowed values: 15 and 120 pass, 14 and 121 do not.
    const int stay = m_stay->text().toInt();
    if (stay < kMinStay) {
        FancyMessageBox::showMessage(tr("stay time max more than 15 seconds"));
        return false;
    }
    if (stay > kMaxStay) {
        FancyMessageBox::showMessage(tr("stay time must not be more than 120 seconds"));
        return false;
    }
    const QString name = m_name->text();
    // A tour is chosen by its name: an empty one shows nothing to choose, and a second of the
    // same name cannot be told from the first.
    if (name.trimmed().isEmpty()) {
        FancyMessageBox::showMessage(tr("The name must not be empty!"));
        return false;
    }
    if (name.contains(QLatin1Char('\''))) {
        FancyMessageBox::showMessage(tr("name can't contains American single quotes!"));
        return false;
    }
    // The store keeps 63 bytes and a terminator: a longer name is refused, never cut into
    // another name.
    if (name.toUtf8().size() >= static_cast<int>(sizeof(m_project.Name))) {
        FancyMessageBox::showMessage(tr("The name is too long"));
        return false;
    }
    const int sameName = m_logic->tourProjectNamed(name);
    // A match with the edited project itself is allowed, so it can be saved under its present
    // name. For a new project m_editedIndex is -1 and any match refuses the name.
    if (sameName > 0 && sameName != m_editedIndex) {
        FancyMessageBox::showMessage(tr("A tour project named %1 exists already").arg(name));
        return false;
    }
    // The layout is taken from the grid, which both the layout buttons and a bound view change
    // directly.
    m_project.WindowMode = m_grid->shownCount();
    m_project.StayTime = stay;
    // Clears the whole field, so that no bytes of a longer earlier name remain behind the new one.
    std::memset(m_project.Name, 0, sizeof(m_project.Name));
    FieldText::copy(name, m_project.Name);
    return true;
}

bool CTourProjectConfig::store()
{
    const int result = m_editedIndex < 0 ? m_logic->appendTourProject(&m_project)
                                         : m_logic->editTourProject(m_editedIndex, &m_project);
    if (result >= 1)
        return true;
    FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
    return false;
}

void CTourProjectConfig::onSave()
{
    // Either failure has already shown its message; the dialog stays open with the input intact.
    if (!readForm() || !store())
        return;
    emit projectEdited(m_project);
    close();
}

void CTourProjectConfig::onContinue()
{
    if (!readForm() || !store())
        return;
    m_editedIndex = -1;
    // The signal has to go out before loadProject, which replaces m_project with the next new
    // project.
    emit projectEdited(m_project);
    loadProject(m_editedIndex);
}
