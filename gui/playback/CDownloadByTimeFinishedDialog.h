// Shown when a finished time download's button is pressed again: show the written file, download
// another span of the same recording, or do nothing.
#pragma once

#include "widgets/CFramelessDialog.h"

class QToolButton;

class CDownloadByTimeFinishedDialog : public CFramelessDialog
{
    Q_OBJECT
public:
    enum Choice { None = 0, OpenFilePath = 1, ContinueDownload = 2, Cancel = 3 };

    explicit CDownloadByTimeFinishedDialog(QWidget* parent = nullptr);

    int choice() const { return m_choice; }
    QToolButton* button(int choice) const;

public slots:
    void onOpenFileBtnClick();
    void onContinueDownloadBtnClick();
    void onCancel();

private:
    void choose(int choice);

    int m_choice = None;
    QToolButton* m_buttons[3] = {};
};
