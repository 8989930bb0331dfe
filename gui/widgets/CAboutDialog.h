// The small fixed-size "about" window: the skin's product logo, the application name and the
// version, release date, e-mail address and home page that the program's version.txt declares.
// A row is shown only when its value is not empty (the name row always). The caller runs it
// modally with exec.
#pragma once

#include <QDialog>

struct sVersionInfo;
class QLabel;

class CAboutDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows version.txt of the program folder. It reads the file itself, so opening the window
    // never starts the update checker.
    explicit CAboutDialog(QWidget* parent = nullptr);
    CAboutDialog(const sVersionInfo& version, QWidget* parent = nullptr);

private:
    void fill(const sVersionInfo& version);
    QLabel* addRow(int row, const QString& tagName, const QString& tag, const QString& valueName);
};
