/*
 * Asks for one line of text and holds the dialog open until the text passes the checks or the user
 * cancels. getText creates the dialog on the stack, fills it and blocks in exec; OK leads to
 * accept, which either warns and returns or lets QDialog finish. The key filter acts earlier,
 * while the user types, and changeEvent keeps the window wide enough for its title.
 */
#include "tvwall/CInputDialog.h"

#include "tvwall/CDecCofingPanel.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Added to the width of the title text: a title 200 pixels wide gives a minimum window width of
// 340.
constexpr int kTitleBarRoom = 140;

} // namespace

CInputDialog::CInputDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // This sends WindowTitleChange at once, so changeEvent runs before the child widgets exist and
    // must not use them.
    setWindowTitle(tr("CInputDialog"));
    auto* layout = new QGridLayout(this);
    m_lbPrompt = new QLabel(this);
    m_lbPrompt->setObjectName(QStringLiteral("lbPrompt"));
    m_leText = new QLineEdit(this);
    m_leText->setObjectName(QStringLiteral("leText"));
    m_btnOK = new QPushButton(tr("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnCancel = new QPushButton(tr("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(m_lbPrompt, 0, 0, 1, 2);
    layout->addWidget(m_leText, 1, 0, 1, 2);
    layout->addWidget(m_btnOK, 2, 0);
    layout->addWidget(m_btnCancel, 2, 1);
    m_leText->installEventFilter(this);
    // accept is virtual in QDialog, so the override also covers Enter, which triggers the default
    // button.
    connect(m_btnOK, &QPushButton::clicked, this, &CInputDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &CInputDialog::reject);
}

QString CInputDialog::getText(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode mode,
                              const QString& text, bool* ok)
{
    CInputDialog dialog(parent);
    // Yields null for a parent of another type, and accept then skips the duplicate check.
    dialog.m_pOwner = qobject_cast<CDecCofingPanel*>(parent);
    dialog.setWindowTitle(title);
    dialog.m_lbPrompt->setText(label);
    dialog.m_leText->setEchoMode(mode);
    dialog.m_leText->setText(text);
    // exec returns 0 for Rejected and 1 for Accepted.
    const bool accepted = dialog.exec() != 0;
    if (ok)
        *ok = accepted;
    return dialog.m_leText->text();
}

void CInputDialog::accept()
{
    const QString text = m_leText->text();
    // Both refusals return without calling QDialog::accept, so exec keeps running and the typed
    // text stays for correction.
    if (text.isEmpty()) {
        QMessageBox::warning(this, tr("Prompt"), tr("Scheme name can't be empty"), QMessageBox::Ok);
        return;
    }
    if (m_pOwner && m_pOwner->isSchemeNameExisting(text)) {
        QMessageBox::warning(this, tr("Prompt"), tr("Scheme name has existing"), QMessageBox::Ok);
        return;
    }
    QDialog::accept();
}

bool CInputDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_leText && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_QuoteDbl:
        case Qt::Key_Asterisk:
        case Qt::Key_Slash:
        case Qt::Key_Colon:
        case Qt::Key_Less:
        case Qt::Key_Greater:
        case Qt::Key_Question:
        case Qt::Key_Backslash:
        case Qt::Key_Bar:
            // Reporting the event as handled keeps the character out of the line edit. Other keys,
            // such as Backspace and Enter, leave the switch and go on to the base class.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CInputDialog::changeEvent(QEvent* event)
{
    // A window manager cuts a title wider than the window; leave room for its icon and buttons.
    if (event->type() == QEvent::WindowTitleChange)
        setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarRoom);
    QDialog::changeEvent(event);
}
