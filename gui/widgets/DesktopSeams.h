// The desktop services the playback, backup and settings windows use, each behind a seam a test can
// answer: showing a file in the file manager and the file and folder dialogs.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace DesktopSeams {

// Opens the file manager at the file's folder with the file selected: the desktop's
// org.freedesktop.FileManager1 ShowItems over D-Bus, else the folder itself. When the desktop
// can do neither (no file manager, no launcher), `failed` runs on the GUI thread, perhaps after
// this returns, so the caller can say where the file is instead.
void revealInFileManager(const QString& path, std::function<void()> failed = {});

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder);

// Tests answer these instead of the desktop; an empty function restores the desktop's. The
// reveal handler answers whether the desktop could show the file.
void setRevealHandler(std::function<bool(const QString& path)> handler);
void setOpenFileHandler(std::function<QString(const QString& caption, const QString& filter)> handler);
void setDirectoryHandler(std::function<QString(const QString& caption)> handler);

} // namespace DesktopSeams
