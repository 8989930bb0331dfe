/*
 * Routes each desktop request to a replaceable handler if one is set, and otherwise to the real
 * desktop. Revealing a file has a chain of fallbacks: the file manager over D-Bus, then opening
 * the containing folder, then the caller's failure callback. The handlers are process-wide and
 * unlocked, so set them before the windows that use them ask for anything.
 */
#include "widgets/DesktopSeams.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace DesktopSeams {

namespace {

// The handler lives in a function-local static, created at first use, so start-up order does not
// matter. Returning a reference lets the setter assign through it.
std::function<bool(const QString&)>& revealHandler()
{
    static std::function<bool(const QString&)> handler;
    return handler;
}

std::function<QString(const QString&, const QString&)>& openFileHandler()
{
    static std::function<QString(const QString&, const QString&)> handler;
    return handler;
}

std::function<QString(const QString&)>& directoryHandler()
{
    static std::function<QString(const QString&)> handler;
    return handler;
}

// False when the desktop has nothing that opens a folder.
bool openFolder(const QString& path)
{
    // absolutePath() drops the last component: "/data/clip.avi" opens "/data".
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void openFolderOr(const QString& path, const std::function<void()>& failed)
{
    if (!openFolder(path) && failed)
        failed();
}

// Asked without waiting: the GUI goes on while the file manager answers, and a desktop
// without one gets the folder instead.
void showItemsOverDBus(const QString& path, const std::function<void()>& failed)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is nobody to ask, so the folder is tried at once and `failed`
    // may run before the caller gets control back.
    if (!bus.isConnected()) {
        openFolderOr(path, failed);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // No answer within 5000 ms counts as an error, so a hanging file manager also ends in the
    // folder fallback.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    // `path` and `failed` are captured by value because the reply arrives after this function has
    // returned.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path, failed](QDBusPendingCallWatcher* done) {
        if (done->isError())
            openFolderOr(path, failed);
        // The watcher has no parent and must free itself; deleteLater() because it is still
        // emitting the signal.
        done->deleteLater();
    });
}

} // namespace

void revealInFileManager(const QString& path, std::function<void()> failed)
{
    if (revealHandler()) {
        // A handler's answer is final: false goes straight to `failed`, without trying D-Bus or
        // the folder.
        if (!revealHandler()(path) && failed)
            failed();
        return;
    }
    showItemsOverDBus(path, failed);
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (openFileHandler())
        return openFileHandler()(caption, filter);
    // Cancelling the dialog gives a null string, so callers must test for an empty result.
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder)
{
    if (directoryHandler())
        return directoryHandler()(caption);
    return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
}

void setRevealHandler(std::function<bool(const QString&)> handler)
{
    revealHandler() = std::move(handler);
}

void setOpenFileHandler(std::function<QString(const QString&, const QString&)> handler)
{
    openFileHandler() = std::move(handler);
}

void setDirectoryHandler(std::function<QString(const QString&)> handler)
{
    directoryHandler() = std::move(handler);
}

} // namespace DesktopSeams
