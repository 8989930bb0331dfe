// Kestrup's one window: a line of text, a progress bar and Cancel. It shows the
// update flow's state and asks the flow's questions with message boxes.
#pragma once

#include "CUpdateFlow.h"
#include "IUpdatePrompts.h"

#include <QDialog>

#include <memory>

namespace Ui {
class kestrupClass;
}

class CKestrup : public QDialog, public IUpdatePrompts
{
    Q_OBJECT

public:
    explicit CKestrup(QWidget* parent = nullptr);
    ~CKestrup() override;

    // The window title: the application name glued to "Update" ("OrvaneUpdate").
    static QString windowTitleFor(const QString& appName);

    // Starts the download; called once before the window is shown.
    bool startDownload(const CKestrupArguments& arguments);
    CUpdateFlow& flow() { return *m_flow; }

    bool confirmInstall() override;
    WhileRunning continueWhileRunning(const QString& appName) override;
    bool confirmInstallAfterBackupFailure(const QString& reason) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onProgress(int percent);
    void onStateChanged(CUpdateFlow::State state);

private:
    std::unique_ptr<Ui::kestrupClass> m_ui;
    std::unique_ptr<CUpdateFlow> m_flow;
};
