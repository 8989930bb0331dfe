#include "CKestrup.h"

#include "ui_kestrup.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A question box with two buttons, the first the default; Esc and the title bar's
// close button choose the second, the one that goes no further.
bool ask(const QString& title, const QString& text, const QString& yes, const QString& no)
{
    QMessageBox box(QMessageBox::Question, title, text);
    QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* noButton = box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(yesButton);
    box.setEscapeButton(noButton);
    box.exec();
    return box.clickedButton() == yesButton;
}

} // namespace

CKestrup::CKestrup(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::kestrupClass>())
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_flow = std::make_unique<CUpdateFlow>(*this);
    m_ui->progressBar->setValue(0);
    connect(m_flow.get(), &CUpdateFlow::progressChanged, this, &CKestrup::onProgress);
    connect(m_flow.get(), &CUpdateFlow::stateChanged, this, &CKestrup::onStateChanged);
    connect(m_flow.get(), &CUpdateFlow::closeRequested, this, &QDialog::close);
    connect(m_ui->pushButtonCancel, &QPushButton::clicked, this, &QDialog::close);
}

CKestrup::~CKestrup() = default;

QString CKestrup::windowTitleFor(const QString& appName)
{
    return appName + QObject::tr("Update");
}

bool CKestrup::startDownload(const CKestrupArguments& arguments)
{
    return m_flow->start(arguments);
}

bool CKestrup::confirmInstall()
{
    return ask(tr("Tip"), tr("The new application has been downloaded,Whether or not install it immediately?"),
               tr("OK"), tr("Cancel"));
}

IUpdatePrompts::WhileRunning CKestrup::continueWhileRunning(const QString& appName)
{
    // This box's title, like "is runnig", has always been translated in the general
    // context; the translation files keep it there.
    QMessageBox box(QMessageBox::Question, QObject::tr("Tip"),
                    QStringLiteral("%1 %2 %3").arg(appName, QObject::tr("is runnig"), tr("quit it please.")));
    // Closing it from here spares the operator finding its window; "Continue" is for one who
    // has quit it by hand.
    QPushButton* closeButton = box.addButton(tr("Close %1").arg(appName), QMessageBox::AcceptRole);
    QPushButton* continueButton = box.addButton(tr("Continue"), QMessageBox::AcceptRole);
    QPushButton* cancelButton = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(closeButton);
    box.setEscapeButton(cancelButton);
    box.exec();
    if (box.clickedButton() == closeButton)
        return WhileRunning::CloseIt;
    return box.clickedButton() == continueButton ? WhileRunning::TestAgain : WhileRunning::GiveUp;
}

bool CKestrup::confirmInstallAfterBackupFailure(const QString& reason)
{
    return ask(
        tr("Tip"),
        tr("The old version could not be backed up completely:\n%1\nInstall the new version anyway?").arg(reason),
        tr("OK"), tr("Cancel"));
}

void CKestrup::closeEvent(QCloseEvent* event)
{
    // Closing ends the program; the work still running is given up, not waited for
    // to its end, but the threads must be gone before their objects are.
    m_flow->abandon();
    QDialog::closeEvent(event);
}

void CKestrup::onProgress(int percent)
{
    m_ui->progressBar->setValue(percent);
}

void CKestrup::onStateChanged(CUpdateFlow::State state)
{
    switch (state) {
    case CUpdateFlow::State::BackingUp:
        m_ui->labelTip->setText(tr("Backup old version"));
        break;
    case CUpdateFlow::State::Installing:
        m_ui->labelTip->setText(tr("Installing the new version"));
        break;
    case CUpdateFlow::State::Failed:
    case CUpdateFlow::State::DownloadFailed:
    case CUpdateFlow::State::BackupFailed:
    case CUpdateFlow::State::InstallerFailed: {
        const QString text = m_flow->errorText();
        // Nothing is left to cancel: the one button closes the window.
        m_ui->pushButtonCancel->setText(tr("Close"));
        // A refused update is not a finished one: a bar that reached 100 while the installer
        // came down would read as done beside the refusal, so the reason takes the row alone.
        m_ui->progressBar->hide();
        m_ui->labelTip->setText(text);
        m_ui->labelTip->setWordWrap(true);
        // A command to type by hand is shown whole on its line, and can be copied.
        m_ui->labelTip->setTextInteractionFlags(Qt::TextSelectableByMouse);
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = qMax(widest, m_ui->labelTip->fontMetrics().horizontalAdvance(line));
        m_ui->labelTip->setMinimumWidth(qMin(widest, 640));
        adjustSize();
        break;
    }
    default:
        break;
    }
}
