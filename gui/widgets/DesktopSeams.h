// The desktop services the playback, backup and settings windows use, each behind a seam a test can
// answer: showing a file in the file manager and the file and folder dialogs.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace DesktopSeams {

// Opens the file manager at the file's folder with the file selected: the desktop's
// org.freedesktop.FileManager1 ShowItems over D-Bus, else the folder itself.
void revealInFileManager(const QString& path);

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder);

// Tests answer these instead of the desktop; an empty function restores the desktop's.
void setRevealHandler(std::function<void(const QString& path)> handler);
void setOpenFileHandler(std::function<QString(const QString& caption, const QString& filter)> handler);
void setDirectoryHandler(std::function<QString(const QString& caption)> handler);

} // namespace DesktopSeams
