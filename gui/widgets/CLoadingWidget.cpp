/*
 * Builds the overlay that covers a waiting page and drives it in two ways. A change of the enabled
 * state becomes showLoading or hideLoading, which show or hide the overlay and start or stop its
 * animation. Upgrade reports enter at showUpgradeProgress, which fills the label and bar and swaps
 * them in for the picture, or takes the overlay down and reports the result. Both uses share the
 * one overlay.
 */
#include "widgets/CLoadingWidget.h"

#include "ground/CLogicTexts.h"
#include "ground/IDeviceRecords.h"
#include "ground/CSkin.h"
#include "ground/DeviceName.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QMovie>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

constexpr int kPictureSide = 124;

enum UpgradeState { Failed = 0, Succeeded = 1, Downloading = 3, SendingData = 4, Upgrading = 5 };

} // namespace

// The layout must come without a parent, since the overlay takes it over, and both out parameters
// must be non-null. The host has to declare showLoading() and hideLoading().
QWidget* LoadingOverlay::create(QWidget* host, QLayout* layout, QLabel** picture, QMovie** movie)
{
    auto* overlay = new QWidget(host);
    // A light tint, so the waiting contents stay readable under the animation (the skin's style
    // would otherwise paint the overlay opaque).
    overlay->setObjectName(QStringLiteral("LoadingOverlay"));
    overlay->setAttribute(Qt::WA_StyledBackground);
    // The name selector keeps the tint on the overlay, so its child widgets do not repeat it.
    overlay->setStyleSheet(QStringLiteral("#LoadingOverlay { background-color: rgba(0, 0, 0, 70); }"));
    layout->setAlignment(Qt::AlignCenter);
    overlay->setLayout(layout);

    auto* label = new QLabel(overlay);
    label->setObjectName(QStringLiteral("PageDisabledForwordPic"));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setFixedSize(kPictureSide, kPictureSide);
    label->setBaseSize(kPictureSide, kPictureSide);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* animation = new QMovie(getSkinPath() + QStringLiteral("/image/loading_124_124.gif"), QByteArray(), label);
    if (animation->isValid()) {
        label->setMovie(animation);
        animation->start();
    }
    layout->addWidget(label);
    overlay->raise();

    // The host is known here only as a QWidget, so the signals are looked up by name at run time.
    // A host without them still compiles; the connection then fails with a warning.
    QObject::connect(host, SIGNAL(showLoading()), overlay, SLOT(show()));
    QObject::connect(host, SIGNAL(hideLoading()), overlay, SLOT(hide()));
    QObject::connect(host, SIGNAL(showLoading()), animation, SLOT(start()));
    QObject::connect(host, SIGNAL(hideLoading()), animation, SLOT(stop()));
    *picture = label;
    *movie = animation;
    return overlay;
}

CLoadingWidget::CLoadingWidget(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout;
    m_overlay = LoadingOverlay::create(this, layout, &m_picture, &m_movie);

    m_statusLabel = new QLabel(tr("Upgrade"), m_overlay);
    // Hidden until an upgrade report arrives, so plain loading shows the picture alone.
    m_statusLabel->hide();
    layout->addWidget(m_statusLabel);
    m_progressBar = new QProgressBar(m_overlay);
    m_progressBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_progressBar->setFixedSize(300, 30);
    m_progressBar->setValue(100);
    m_progressBar->hide();
    layout->addWidget(m_progressBar);

    connect(this, &CLoadingWidget::showUpgrading, m_picture, &QWidget::hide);
    connect(this, &CLoadingWidget::hideUpgrading, m_picture, &QWidget::show);
}

void CLoadingWidget::setUpgradeShown(bool shown)
{
    m_overlay->setVisible(shown);
    m_statusLabel->setVisible(shown);
    m_progressBar->setVisible(shown);
}

void CLoadingWidget::onShowUpgrading()
{
    setUpgradeShown(true);
    emit showUpgrading();
}

void CLoadingWidget::onHideUpgrading()
{
    // This makes the picture visible again within the overlay, ready for the next plain loading;
    // the overlay itself is hidden after it.
    emit hideUpgrading();
    setUpgradeShown(false);
}

void CLoadingWidget::showUpgradeProgress(int deviceId, int, int, int progress, int state, int error)
{
    Pelk_DeviceInfo device;
    if (m_deviceRecords)
        m_deviceRecords->getDeviceInfo(deviceId, &device);

    QString status;
    switch (state) {
    case Succeeded:
        FancyMessageBox::showMessage(DeviceName::about(tr("Device:"), device, tr("Upgrade Success")));
        onHideUpgrading();
        return;
    case Failed:
        // The overlay goes first, so the page is uncovered while the failure box stands.
        onHideUpgrading();
        showUpgradeFailure(device, error);
        return;
    case Downloading:
        status = tr("Downloading");
        break;
    case SendingData:
        status = tr("SendData");
        break;
    case Upgrading:
        status = tr("Upgrading");
        break;
    default:
        // A state such as 2 leaves here, before the label, the bar or the overlay is touched.
        return;
    }
    m_statusLabel->setText(status);
    // The range must be set before the value, because QProgressBar ignores a value outside its
    // range. While upgrading, 50 gives (50 - 1) / 98, which is half, while 0 and 100 are ignored.
    // A 100 left from sending data falls outside 1 to 99 and resets the bar.
    if (state == Upgrading)
        m_progressBar->setRange(1, 99);
    else
        m_progressBar->setRange(0, 100);
    m_progressBar->setValue(progress);
    onShowUpgrading();
}

void CLoadingWidget::showUpgradeFailure(const Pelk_DeviceInfo& device, int error)
{
    // A device left on its old firmware is something the operator must read, not a toast gone
    // after three seconds: the box stays until it is closed, and does not hold up the window.
    QString reason;
    if (error != 0) {
        reason = CLogicTexts::getUpgradeErrorText(error);
        // The text of code 0 serves as the mark of an unknown code: when the lookup returns the
        // same text, the message names the number instead. With error 0 the reason stays empty and
        // no colon is added.
        if (reason == CLogicTexts::getUpgradeErrorText(0))
            reason = tr("the device answered with code %1, which this client does not know").arg(error);
    }
    // Named as the question before the upgrade named it.
    const QString text = DeviceName::about(tr("Device:"), device, tr("Upgrade Failed"))
        + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
    auto* box = new CMessageBox(QMessageBox::Warning, tr("Upgrade Failed"), text, QDialogButtonBox::Ok, this);
    box->setObjectName(QStringLiteral("UpgradeFailedBox"));
    // The box frees itself when closed; as a child of this page it also goes if the page is
    // destroyed first.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The CMessageBox constructor makes the box modal, so this has to come after it and before
    // show().
    box->setModal(false);
    box->show();
}

void CLoadingWidget::resizeEvent(QResizeEvent*)
{
    m_overlay->resize(size());
}

void CLoadingWidget::showEvent(QShowEvent* event)
{
    // Children added after the overlay was made stack above it, so it is raised again at each
    // show.
    m_overlay->raise();
    QWidget::showEvent(event);
}

void CLoadingWidget::changeEvent(QEvent* event)
{
    // This event also arrives when a parent widget is enabled or disabled, and isEnabled() takes
    // the parents into account.
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            emit hideLoading();
        else
            emit showLoading();
    }
    QWidget::changeEvent(event);
}
