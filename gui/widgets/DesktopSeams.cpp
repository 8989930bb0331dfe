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

std::function<void(const QString&)>& revealHandler()
{
    static std::function<void(const QString&)> handler;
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

void openFolder(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// Asked without waiting: the GUI goes on while the file manager answers, and a desktop
// without one gets the folder instead.
void showItemsOverDBus(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher* done) {
        if (done->isError())
            openFolder(path);
        done->deleteLater();
    });
}

} // namespace

void revealInFileManager(const QString& path)
{
    if (revealHandler()) {
        revealHandler()(path);
        return;
    }
    showItemsOverDBus(path);
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (openFileHandler())
        return openFileHandler()(caption, filter);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder)
{
    if (directoryHandler())
        return directoryHandler()(caption);
    return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
}

void setRevealHandler(std::function<void(const QString&)> handler) { revealHandler() = std::move(handler); }

void setOpenFileHandler(std::function<QString(const QString&, const QString&)> handler)
{
    openFileHandler() = std::move(handler);
}

void setDirectoryHandler(std::function<QString(const QString&)> handler) { directoryHandler() = std::move(handler); }

} // namespace DesktopSeams
