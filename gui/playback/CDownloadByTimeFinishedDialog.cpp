/*
 * Asks one question with three buttons and remembers the answer. Each click slot passes its Choice
 * value to choose(), which stores it and closes the dialog, so a caller runs exec() first and
 * reads choice() afterwards. If the dialog closes without a button, the choice stays None.
 */
#include "playback/CDownloadByTimeFinishedDialog.h"

#include <QToolButton>
#include <algorithm>
#include <QVBoxLayout>

CDownloadByTimeFinishedDialog::CDownloadByTimeFinishedDialog(QWidget* parent) : CFramelessDialog(parent)
{
    // A title of its own and no window buttons: a small question of the playback window.
    setWindowTitle(tr("Download Finished"));
    // Wide enough for its title in every language.
    setMinimumWidth(300);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(15, 45, 15, 15);
    // The order must follow Choice, because button() maps value 1 to index 0 and value 3 to index
    // 2.
    const QString texts[3] = {tr("Open file path"), tr("Continue download"), tr("Cancel")};
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new QToolButton(this);
        m_buttons[i]->setObjectName(QStringLiteral("CommonToolButton"));
        m_buttons[i]->setText(texts[i]);
        // Polishing first lets sizeHint() measure the styled text: a hint of 120 gives the floor
        // of 155, a hint of 170 gives 180.
        m_buttons[i]->ensurePolished();
        m_buttons[i]->setMinimumSize(std::max(155, m_buttons[i]->sizeHint().width() + 10), 30);
        layout->addWidget(m_buttons[i]);
    }
    connect(m_buttons[0], &QToolButton::clicked, this, &CDownloadByTimeFinishedDialog::onOpenFileBtnClick);
    connect(m_buttons[1], &QToolButton::clicked, this, &CDownloadByTimeFinishedDialog::onContinueDownloadBtnClick);
    connect(m_buttons[2], &QToolButton::clicked, this, &CDownloadByTimeFinishedDialog::onCancel);
}

QToolButton* CDownloadByTimeFinishedDialog::button(int choice) const
{
    return choice >= OpenFilePath && choice <= Cancel ? m_buttons[choice - 1] : nullptr;
}

void CDownloadByTimeFinishedDialog::choose(int choice)
{
    m_choice = choice;
    close();
}

void CDownloadByTimeFinishedDialog::onOpenFileBtnClick()
{
    choose(OpenFilePath);
}
void CDownloadByTimeFinishedDialog::onContinueDownloadBtnClick()
{
    choose(ContinueDownload);
}
void CDownloadByTimeFinishedDialog::onCancel()
{
    choose(Cancel);
}
