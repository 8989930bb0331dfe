/*
 * Builds the page's two groups of path fields and buttons and carries out what the buttons ask.
 * The browse slots put paths into the fields, and the action slots read them back and check them
 * before doing anything. A backup copies files within the click itself, while a restore only
 * checks, asks and hands two folders to a separate program that starts after this one exits. A
 * conversion runs on a worker thread and posts its result back to the GUI thread. Backup and
 * restore both get the operator's folder from userDataFolder, and an empty answer ends them.
 */
#include "playback/CBackupWidget.h"

#include "playback/BackupCopy.h"
#include "widgets/DesktopSeams.h"
#include "ground/CAppPaths.h"
#include "ground/IPlaybackLogic.h"
#include "ground/CAppControl.h"
#include "ground/IAppControl.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The field is disabled, so the operator cannot type a path; setText still works, and the browse
// slots fill it that way.
QLineEdit* makeField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setEnabled(false);
    return field;
}

QToolButton* makeButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("CommonToolButton"));
    button->setText(text);
    return button;
}

// Returns the inner widget, which the caller gives a layout of its own. The group itself has no
// layout, so the inner widget is placed by hand and the group cannot work out its height: for a
// height of 150 the inner widget ends at 30 + 150 = 180 and the group asks for at least 190.
QWidget* makeGroup(const QString& title, QSize size, QVBoxLayout* layout, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QStringLiteral("ButtonPanelGroup"));
    auto* inner = new QWidget(group);
    inner->setFixedSize(size);
    inner->move(30, 30);
    group->setMinimumHeight(size.height() + 40);
    layout->addWidget(group);
    return inner;
}

} // namespace

// Of the buttons only m_convert is kept in a member, because a running conversion disables it; the
// others are found again through button().
CBackupWidget::CBackupWidget(IPlaybackLogic* logic, QWidget* parent) : QWidget(parent), m_logic(logic)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 4);

    QWidget* data = makeGroup(tr("Database Backup"), QSize(700, 150), layout, this);
    auto* dataGrid = new QGridLayout(data);
    m_backupPath = makeField(data);
    m_recoveryPath = makeField(data);
    dataGrid->addWidget(new QLabel(tr("Backup data path:"), data), 0, 0);
    dataGrid->addWidget(m_backupPath, 0, 1);
    QToolButton* backupBrowse = makeButton(tr("Browse"), data);
    QToolButton* backup = makeButton(tr("Backup"), data);
    dataGrid->addWidget(backupBrowse, 0, 2);
    dataGrid->addWidget(backup, 0, 3);
    dataGrid->addWidget(new QLabel(tr("Recovery data path:"), data), 1, 0);
    dataGrid->addWidget(m_recoveryPath, 1, 1);
    QToolButton* recoveryBrowse = makeButton(tr("Browse"), data);
    QToolButton* recovery = makeButton(tr("Recovery"), data);
    dataGrid->addWidget(recoveryBrowse, 1, 2);
    dataGrid->addWidget(recovery, 1, 3);

    QWidget* record = makeGroup(tr("Record Backup"), QSize(780, 150), layout, this);
    auto* recordGrid = new QGridLayout(record);
    m_h264File = makeField(record);
    m_aviFolder = makeField(record);
    m_aviFolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    recordGrid->addWidget(new QLabel(tr("H264 Record file:"), record), 3, 0);
    recordGrid->addWidget(m_h264File, 3, 1);
    QToolButton* h264Browse = makeButton(tr("Browse"), record);
    recordGrid->addWidget(h264Browse, 3, 2);
    recordGrid->addWidget(new QLabel(tr("Save avi File path:"), record), 4, 0);
    recordGrid->addWidget(m_aviFolder, 4, 1);
    QToolButton* aviBrowse = makeButton(tr("Browse"), record);
    m_convert = makeButton(tr("H264 to avi Convert"), record);
    recordGrid->addWidget(aviBrowse, 4, 2);
    recordGrid->addWidget(m_convert, 4, 3);
    layout->addStretch();

    connect(backupBrowse, &QToolButton::clicked, this, &CBackupWidget::onDevicesExportPathBtnClicked);
    connect(backup, &QToolButton::clicked, this, &CBackupWidget::onDevicesExportClicked);
    connect(recoveryBrowse, &QToolButton::clicked, this, &CBackupWidget::onDevicesImportPathBtnClicked);
    connect(recovery, &QToolButton::clicked, this, &CBackupWidget::onDevicesImportClicked);
    connect(h264Browse, &QToolButton::clicked, this, &CBackupWidget::onbtnH264BackClicked);
    connect(aviBrowse, &QToolButton::clicked, this, &CBackupWidget::onbtnAviBrowseClicked);
    connect(m_convert, &QToolButton::clicked, this, &CBackupWidget::onbtnConvertClicked);
}

// Finds a button by its shown, translated text; `which` counts from 0 among those with the same
// text, in the order they were created. For "Browse", 0 is the backup path, 1 the recovery path, 2
// the H264 file and 3 the AVI folder, so creating the buttons in another order changes the
// answers.
QToolButton* CBackupWidget::button(const QString& text, int which) const
{
    int seen = 0;
    for (QToolButton* button : findChildren<QToolButton*>()) {
        if (button->text() == text && seen++ == which)
            return button;
    }
    return nullptr;
}

QString CBackupWidget::userDataFolder(IPlaybackLogic* logic, bool tellCloud)
{
    Pelk_UserInfo user;
    if (!logic || logic->getLoginedUser(&user) <= 0)
        return QString();
    if (user.accountKind != 0) {
        if (tellCloud)
            FancyMessageBox::showMessage(tr("The data of a cloud account cannot be backed up or restored here"));
        return QString();
    }
    // Only a folder right under data/users of the base folder: the name comes from the library,
    // and CAppPaths refuses one that is not a plain folder name.
    const QString folder = CAppPaths::loggedInUserFolder();
    // The parent of the cleaned folder must be exactly data/users. With the base /b,
    // /b/data/users/ann passes, while /b/data/users/ann/x and /b/data/users/../ann, which cleans
    // to /b/data/ann, give an empty result.
    const QString users = QDir::cleanPath(CAppPaths::baseFolder() + QStringLiteral("/data/users"));
    if (folder.isEmpty() || QFileInfo(QDir::cleanPath(folder)).absolutePath() != users)
        return QString();
    return QDir::cleanPath(folder);
}

QString CBackupWidget::restoreProgram()
{
    return CAppPaths::programFile(QStringLiteral("Mendrow"));
}

// True means the path is refused and the operator has already been told, so callers just return.
bool CBackupWidget::hasQuote(const QString& path)
{
    if (!path.contains(QLatin1Char('\'')))
        return false;
    FancyMessageBox::showMessage(tr("path name can't contains American single quotes!"));
    return true;
}

// An empty path holds no quote, so it passes and empties the field.
void CBackupWidget::chooseFolder(QLineEdit* field)
{
    const QString path = DesktopSeams::getExistingDirectory(this, tr("browse folder"), QStringLiteral("/"));
    if (!hasQuote(path))
        field->setText(path);
}

void CBackupWidget::onDevicesExportPathBtnClicked()
{
    chooseFolder(m_backupPath);
}
void CBackupWidget::onDevicesImportPathBtnClicked()
{
    chooseFolder(m_recoveryPath);
}
void CBackupWidget::onbtnAviBrowseClicked()
{
    chooseFolder(m_aviFolder);
}

void CBackupWidget::onbtnH264BackClicked()
{
    const QString path = DesktopSeams::getOpenFileName(this, tr("Look up File"), QStringLiteral("/"),
                                                       tr("H264 Record File") + QStringLiteral("(*.h264)"));
    if (!hasQuote(path))
        m_h264File->setText(path);
}

// The copying runs on the calling thread, so the slot returns only when all files have been tried.
// One Failures object gathers both copy passes, and a file that fails does not stop the rest.
void CBackupWidget::onDevicesExportClicked()
{
    const QString target = m_backupPath->text();
    if (hasQuote(target))
        return;
    if (target.isEmpty() || !QFileInfo::exists(target)) {
        FancyMessageBox::showMessage(tr("please select file path"));
        return;
    }
    const QString source = userDataFolder(m_logic, true);
    if (source.isEmpty() || !QFileInfo(source).isDir())
        return;
    BackupCopy::Failures failed;
    BackupCopy::copyFiles(source, target, {QStringLiteral("*.db"), QStringLiteral("*.ini"), QStringLiteral("*.xml")},
                          failed);
    // The folder must be real before pictures go in, or a link named maps would lead them out of
    // the target. If it cannot be made, that counts as one failure and the pictures are skipped. A
    // source without maps adds no failure, since its listing is empty.
    if (BackupCopy::makeRealFolder(target, QStringLiteral("maps"), failed)) {
        BackupCopy::copyFiles(source + QStringLiteral("/maps"), target + QStringLiteral("/maps"),
                              {QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.bmp")}, failed);
    }
    // The folder and the reason go into one arg() call, so a "%3" inside the folder's name is not
    // taken for the reason's place.
    if (failed.count == 0)
        FancyMessageBox::showMessage(tr("Backup data succeed"));
    else
        FancyMessageBox::showMessage(tr("Backup data failed: %1 files were not copied to %2: %3")
                                         .arg(failed.count)
                                         .arg(QDir::toNativeSeparators(target), failed.first));
}

void CBackupWidget::onDevicesImportClicked()
{
    const QString from = m_recoveryPath->text();
    if (hasQuote(from))
        return;
    if (from.isEmpty() || !QFileInfo(from).isDir()) {
        FancyMessageBox::showMessage(tr("please select file path"));
        return;
    }
    // The folder and the program are checked before the question, so that the application does not
    // shut down for a restore that cannot start.
    const QString dataFolder = userDataFolder(m_logic, true);
    if (dataFolder.isEmpty())
        return;
    const QFileInfo program(restoreProgram());
    if (!program.isFile() || !program.isExecutable()) {
        FancyMessageBox::showMessage(tr("The restore program Mendrow is missing"));
        return;
    }
    // The box answers -1 when closed without a choice: only the "Yes" button gives 0.
    const int answer = CMessageBox::question(
        this, tr("Prompt"), tr("Recovery data need reboot the application, do you reboot application now?"), tr("Yes"),
        tr("No"), QString());
    if (answer != 0)
        return;
    // The start is registered before exit(), which only tells the event loop to end. The program
    // receives the backup folder first and the operator's data folder second.
    CAppControl::get()->startAfterExit(program.absoluteFilePath(), {from, dataFolder});
    QCoreApplication::exit(0);
}

void CBackupWidget::onbtnConvertClicked()
{
    if (m_converting)
        return;
    const QString source = m_h264File->text();
    // The ending is compared with case, so "cam.H264" is refused; the name cut below relies on
    // these five characters.
    if (source.isEmpty() || !source.endsWith(QStringLiteral(".h264"))) {
        FancyMessageBox::showMessage(tr("Please select record file format in h264"));
        return;
    }
    const QString folder = m_aviFolder->text();
    if (folder.isEmpty()) {
        FancyMessageBox::showMessage(tr("please select file path"));
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        FancyMessageBox::showMessage(tr("Directory does not exist"));
        return;
    }
    // `name` keeps its leading slash, which joins it to the folder: /rec/cam1.h264 gives
    // "/cam1.h264", less five characters "/cam1", and with the folder /out the target is
    // /out/cam1.avi.
    const QString name = source.mid(source.lastIndexOf(QLatin1Char('/')));
    const QString target = folder + name.left(name.size() - 5) + QStringLiteral(".avi");
    // exists() follows links and is false for one that points nowhere, so the link itself is
    // tested too.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        FancyMessageBox::showMessage(tr("The AVI file already exists"));
        return;
    }
    // The worker captures this pointer instead of the widget, which may be gone before the
    // conversion ends; the facade must outlive the thread.
    IPlaybackLogic* facade = m_logic;
    if (!facade)
        return;
    // The library converts on the caller's thread until the file is written.
    m_converting = true;
    m_convert->setEnabled(false);
    QPointer<CBackupWidget> self(this);
    QThread* worker = QThread::create([facade, source, target, folder, self] {
        const int result = facade->changedRecordFormatFromH264ToAVI(source, target);
        // The worker may not touch widgets, so the result is queued to the thread of qApp. `self`
        // is tested there too, on the thread where the widget lives.
        QMetaObject::invokeMethod(qApp, [self, result, folder, source] {
            // A full disk is the operator's to free, not a fault of the recording.
            if (result == PELK_ERR_DISK_FULL)
                FancyMessageBox::showMessage(tr("Convert failed: no room is left in %1.").arg(folder));
            else if (result == PELK_ERR_NOT_REGULAR_FILE)
                FancyMessageBox::showMessage(
                    tr("Convert failed: %1 is no regular file; a pipe, a device or a folder cannot be converted.")
                        .arg(source));
            else
                FancyMessageBox::showMessage(result > 0 ? tr("Convert succeed") : tr("Convert failed"));
            // Tested after the message, so the operator learns the result even when the window has
            // been closed meanwhile.
            if (!self)
                return;
            // The flag and the button are reset before the signal, so a slot connected to it can
            // start the next conversion.
            self->m_converting = false;
            self->m_convert->setEnabled(true);
            emit self->converted(result);
        });
    });
    // The thread object has no parent, so it deletes itself once it has finished.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}
