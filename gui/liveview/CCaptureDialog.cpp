/*
 * Builds a fixed-size form around one picture file and shows it scaled to the width of its label.
 * setCaptureInfo comes first: it reads the file into m_image, fills the labels and sets m_loaded,
 * and showEvent draws the picture only while that flag is set. The scaling waits for showEvent
 * because the label gets its width from the layout. Both buttons just end the dialog, so the
 * answer reaches the caller as the result of exec().
 */
#include "liveview/CCaptureDialog.h"

#include "ground/FieldText.h"
#include "ground/ILiveViewLogic.h"

#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QLabel* addRow(QGridLayout* grid, QWidget* parent, int row, const QString& name)
{
    grid->addWidget(new QLabel(name, parent), row, 0);
    auto* value = new QLabel(parent);
    grid->addWidget(value, row, 1);
    return value;
}

} // namespace

CCaptureDialog::CCaptureDialog(ILiveViewLogic* logic, QWidget* parent) : CFramelessDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("CaptureDlg"));
    // The form lies below the frame's title band.
    constexpr int top = kTitleBand + 5;
    setFixedSize(731, 460 + top);
    setWindowTitle(tr("Capture Information"));

    m_pictureBox = new QGroupBox(this);
    m_pictureBox->setObjectName(QStringLiteral("groupBoxPic"));
    m_pictureBox->setGeometry(10, top, 491, 411);
    auto* pictureHolder = new QWidget(m_pictureBox);
    pictureHolder->setGeometry(10, 20, 471, 381);
    auto* pictureLayout = new QVBoxLayout(pictureHolder);
    pictureLayout->setSpacing(6);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(tr("Picture"), pictureHolder);
    m_picture->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    pictureLayout->addWidget(m_picture);

    auto* info = new QWidget(this);
    info->setGeometry(510, top + 40, 206, 371);
    auto* grid = new QGridLayout(info);
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    m_device = addRow(grid, info, 0, tr("Device:"));
    m_channel = addRow(grid, info, 1, tr("Channel:"));
    m_time = addRow(grid, info, 2, tr("Time:"));
    m_format = addRow(grid, info, 3, tr("Format:"));
    m_size = addRow(grid, info, 4, tr("Size:"));
    grid->addWidget(new QLabel(info), 5, 0);
    grid->addWidget(new QLabel(info), 5, 1);
    auto* reasonLabel = new QLabel(tr("Reason:"), info);
    grid->addWidget(reasonLabel, 9, 0);
    m_reason = new QTextEdit(info);
    m_reason->setObjectName(QStringLiteral("textEditReason"));
    m_reason->setMaximumHeight(150);
    m_reason->setPlainText(tr("Daily maintenance"));
    m_reason->selectAll();
    grid->addWidget(m_reason, 11, 0, 1, 2);
    // An explicit hide() outlasts the parent's show, so the reason row stays out of sight;
    // setCaptureInfo likewise leaves its reason argument unnamed.
    reasonLabel->hide();
    m_reason->hide();

    auto* bottom = new QWidget(this);
    bottom->setGeometry(10, top + 420, 701, 32);
    auto* row = new QHBoxLayout(bottom);
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(tr("Save Path:"), bottom));
    m_savePath = new QLineEdit(bottom);
    m_savePath->setObjectName(QStringLiteral("lineEditSavePath"));
    m_savePath->setReadOnly(true);
    m_savePath->setMinimumWidth(300);
    row->addWidget(m_savePath);
    m_saveButton = new QPushButton(tr("Save"), bottom);
    m_cancelButton = new QPushButton(tr("Cancel"), bottom);
    for (QPushButton* button : {m_saveButton, m_cancelButton}) {
        button->setMinimumSize(75, 30);
        button->setObjectName(QStringLiteral("CommonToolButton"));
        row->addWidget(button);
    }
    connect(m_saveButton, &QPushButton::clicked, this, &CCaptureDialog::onSavePicure);
    connect(m_cancelButton, &QPushButton::clicked, this, &CCaptureDialog::onCancel);
}

// The device and channel labels are written before the file is read, so after -1 they describe the
// new picture while the title, time, format and size keep their former text.
int CCaptureDialog::setCaptureInfo(long deviceId, int channel, int, const QString& path)
{
    Pelk_DeviceInfo device{};
    if (m_logic && m_logic->getDeviceInfo(static_cast<int>(deviceId), &device) > 0)
        m_device->setText(FieldText::read(device.Name));
    else
        m_device->clear();
    // Channels count from 0 inside and from 1 on screen: channel 0 shows as 1.
    m_channel->setText(QString::number(channel + 1));

    m_path = path;
    m_image = QImage(path);
    m_loaded = !m_image.isNull();
    if (!m_loaded)
        return -1;
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name; "/pics/a.jpg" has its
    // last slash at 5 and gives "a.jpg".
    m_pictureBox->setTitle(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    m_time->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd,hh:mm:ss")));
    if (path.contains(QLatin1String("bmp")) || path.contains(QLatin1String("BMP")))
        m_format->setText(QStringLiteral("BMP"));
    else if (path.contains(QLatin1String("jpg")) || path.contains(QLatin1String("jpeg")))
        m_format->setText(QStringLiteral("JPG"));
    else if (path.contains(QLatin1String("png")))
        m_format->setText(QStringLiteral("PNG"));
    m_size->setText(QStringLiteral("%1*%2").arg(m_image.width()).arg(m_image.height()));
    // left(-1) would return the whole path, so a path without a slash gets an empty folder
    // instead.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    m_savePath->setText(slash < 0 ? QString() : path.left(slash));
    // An open dialog gets no further show event, so the new picture is drawn by a direct call; the
    // null event keeps the base class out of it.
    if (isVisible())
        showEvent(nullptr);
    return 0;
}

void CCaptureDialog::showEvent(QShowEvent* event)
{
    if (m_loaded && !m_image.isNull() && m_image.width() > 0) {
        const int width = m_picture->width();
        // The float division keeps the fraction: 704x576 on a label 471 wide gives 0.818 * 471, so
        // height 385, where integer division would give 0. scaled() stretches to exactly this
        // size, so the proportions rest on this line.
        const int height = static_cast<int>(static_cast<float>(m_image.height()) / m_image.width() * width);
        m_picture->setFixedSize(width, qMax(1, height));
        m_picture->setPixmap(QPixmap::fromImage(m_image.scaled(width, qMax(1, height))));
    }
    if (event)
        CFramelessDialog::showEvent(event);
}

void CCaptureDialog::onSavePicure()
{
    accept();
}

void CCaptureDialog::onCancel()
{
    reject();
}

void CCaptureDialog::onBrowseSavePath()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Open Directory"), m_savePath->text(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // Cancelling the folder dialog returns an empty string, which leaves the shown folder as it
    // was.
    if (!folder.isEmpty())
        m_savePath->setText(folder);
}
