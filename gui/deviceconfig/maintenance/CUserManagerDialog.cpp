/*
 * Carries an account request from the form's checks to its answer for the dialogs built on this
 * class. prepare() copies the database and the ids, the text and rights helpers turn what the form
 * shows into request fields, and send() passes the block to the sender. A positive result sets the
 * pending state, which answered() or abandon() clears again. buttonRow() has to run while the form
 * is built, because the OK button that the pending state switches does not exist before it.
 */
#include "CUserManagerDialog.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include "widgets/FancyMessageBox.h"

#include "PelkClient.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace {

// The device's reasons for refusing an account request, as the library passes them on.
const struct {
    int result;
    // Kept untranslated here and passed through tr() in failureText(); the context given to the
    // macro has to stay this class's name for the lookup to succeed.
    const char* text;
} kDeviceRefusals[] = {
    {PELK_ERR_ACCOUNT_USER_EXISTS, QT_TRANSLATE_NOOP("CUserManagerDialog", "The User is Existing!")},
    {PELK_ERR_ACCOUNT_GROUP_EXISTS, QT_TRANSLATE_NOOP("CUserManagerDialog", "This Group is Existing!")},
    {PELK_ERR_ACCOUNT_NO_SUCH_USER, QT_TRANSLATE_NOOP("CUserManagerDialog", "The User is not Existing!")},
    {PELK_ERR_ACCOUNT_WRONG_PASSWORD, QT_TRANSLATE_NOOP("CUserManagerDialog", "The Password is Error!")},
    {PELK_ERR_ACCOUNT_NO_SUCH_GROUP, QT_TRANSLATE_NOOP("CUserManagerDialog", "This Group is not existing!")},
    {PELK_ERR_ACCOUNT_RESERVED_USER, QT_TRANSLATE_NOOP("CUserManagerDialog", "The User is Reserved!")},
    {PELK_ERR_ACCOUNT_GROUP_HAS_USERS, QT_TRANSLATE_NOOP("CUserManagerDialog", "It exists Users in this Group!")},
    {PELK_ERR_ACCOUNT_RIGHT_NOT_ALLOWED,
     QT_TRANSLATE_NOOP("CUserManagerDialog",
                       "A chosen right is not allowed: it is outside the group's rights or the device's list!")},
    {PELK_ERR_ACCOUNT_TOO_MANY_USERS, QT_TRANSLATE_NOOP("CUserManagerDialog", "The device holds no more users!")},
    {PELK_ERR_ACCOUNT_TOO_MANY_GROUPS, QT_TRANSLATE_NOOP("CUserManagerDialog", "The device holds no more groups!")},
    {PELK_ERR_ACCOUNT_TOO_MANY_RIGHTS,
     QT_TRANSLATE_NOOP("CUserManagerDialog", "Too many rights are chosen for the device!")},
    {PELK_ERR_ACCOUNT_BAD_NAME, QT_TRANSLATE_NOOP("CUserManagerDialog", "The name must not be empty!")},
};

// Data role on the text item of column 1 under which fillRights() stores the device's key and
// checkedRights() reads it back.
constexpr int kKeyRole = Qt::UserRole + 1;

} // namespace

CUserManagerDialog::CUserManagerDialog(QWidget* parent) : CUserDialogFrame(parent) {}

bool CUserManagerDialog::prepare(int deviceId, int channel, int configId, const QByteArray* database)
{
    if (!database)
        return false;
    m_deviceId = deviceId;
    m_channel = channel;
    m_configId = configId;
    m_database = *database;
    // Built from the dialog's own copy, so it must follow the assignment above and be renewed
    // whenever m_database is replaced.
    m_accounts = CAccountDatabase(m_database.constData(), static_cast<int>(m_database.size()));
    return true;
}

// A null list counts as empty; rightText() then shows the keys themselves.
void CUserManagerDialog::setRightNames(const QStringList* keys, const QStringList* texts)
{
    m_rightKeys = keys ? *keys : QStringList();
    m_rightTexts = texts ? *texts : QStringList();
}

QString CUserManagerDialog::rightText(const QString& key) const
{
    const qsizetype at = m_rightKeys.indexOf(key);
    // Keys and texts are matched by position. With three keys and two texts, the third key is at
    // 2, which is not below 2, so the key itself is shown.
    return at >= 0 && at < m_rightTexts.size() ? m_rightTexts.at(at) : key;
}

bool CUserManagerDialog::fitsField(const QString& text, const QString& field)
{
    if (CBlockFields::textFits(text, cfg::kAccountText))
        return true;
    // The limit counts UTF-8 bytes, not characters: in a 32-byte field 31 bytes fit, so 16 letters
    // of two bytes each are already too long.
    refuse(tr("%1 is too long: at most %2 bytes").arg(field).arg(cfg::kAccountText - 1));
    return false;
}

// Shows no message, unlike fitsField(), so telling the operator is left to the caller.
bool CUserManagerDialog::validName(const QString& text)
{
    // Only this copy is trimmed. A caller that wants the name sent without outer spaces has to
    // trim its own text.
    const QByteArray name = text.trimmed().toUtf8();
    if (name.isEmpty() || name.startsWith('&'))
        return false;
    // Comparing single bytes is enough: in UTF-8 the bytes of a multi-byte character are all 0x80
    // or above and cannot equal one of these ASCII signs.
    for (const char c : name)
        if (c == '.' || c == '[' || c == ']' || c == '%' || c == '"' || c == '\\')
            return false;
    return true;
}

QString CUserManagerDialog::failureText(int result, const QString& failure)
{
    for (const auto& refusal : kDeviceRefusals)
        if (refusal.result == result)
            return tr(refusal.text);
    // Reached only for codes the table does not list; 0 and other unlisted codes give the caller's
    // own text.
    return result == -1 ? tr("Unknown Error!") : failure;
}

void CUserManagerDialog::refuse(const QString& text)
{
    FancyMessageBox::showMessage(text);
}

void CUserManagerDialog::setupRightTable(QTableView* view, QStandardItemModel* model)
{
    model->setHorizontalHeaderLabels({tr("No."), tr("Authority")});
    // The widths below need the model in place: without its two columns the header has no sections
    // to resize.
    view->setModel(model);
    view->setColumnWidth(0, 70);
    view->setColumnWidth(1, 300);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSortIndicatorShown(true);
    view->verticalHeader()->hide();
    // Stops typing into the cells only; the check boxes can still be clicked.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void CUserManagerDialog::fillRights(QStandardItemModel* model, const QStringList& keys, const QStringList& checked)
{
    // Removes the rows instead of calling clear(), which would also drop the header labels set in
    // setupRightTable().
    model->removeRows(0, model->rowCount());
    for (int r = 0; r < keys.size(); ++r) {
        auto* number = new QStandardItem(QString::number(r + 1));
        number->setTextAlignment(Qt::AlignCenter);
        number->setCheckable(true);
        number->setCheckState(checked.contains(keys[r]) ? Qt::Checked : Qt::Unchecked);
        auto* text = new QStandardItem(rightText(keys[r]));
        text->setTextAlignment(Qt::AlignCenter);
        // The row sends the device's key as it came, whatever is shown for it.
        text->setData(keys[r], kKeyRole);
        // The model takes ownership of both items and deletes them when the row is removed.
        model->appendRow({number, text});
    }
}

// Expects rows made by fillRights(), with the check box in column 0 and the key in column 1.
// Returning keys rather than shown texts keeps translations out of the request.
QStringList CUserManagerDialog::checkedRights(const QStandardItemModel* model)
{
    QStringList keys;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->item(r, 0)->checkState() == Qt::Checked)
            keys.append(model->item(r, 1)->data(kKeyRole).toString());
    return keys;
}

void CUserManagerDialog::checkAll(QStandardItemModel* model, bool on)
{
    for (int r = 0; r < model->rowCount(); ++r)
        model->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool CUserManagerDialog::send(const QByteArray& block, const QString& failure)
{
    // Returns without a message, since the earlier request is still waiting for its answer.
    if (m_pending)
        return false;
    // Without a sender the result is 0, which is reported like a request refused at once, and the
    // OK button stays enabled.
    const int result = m_sender ? m_sender(m_configId, block) : 0;
    if (result > 0) {
        setPending(true);
        return true;
    }
    refuse(failure);
    return false;
}

void CUserManagerDialog::answered(int result, const QString& success, const QString& failure)
{
    // Cleared on failure too, so the operator can correct the form and press OK again.
    setPending(false);
    if (result > 0) {
        FancyMessageBox::showMessage(success);
        // The dialog may have been closed while the answer was under way; then there is nothing
        // left to accept.
        if (isVisible())
            accept();
        return;
    }
    FancyMessageBox::showMessage(failureText(result, failure));
}

void CUserManagerDialog::abandon()
{
    setPending(false);
    if (isVisible())
        reject();
}

void CUserManagerDialog::setPending(bool pending)
{
    m_pending = pending;
    // The button is null until buttonRow() has created it.
    if (m_okButton)
        m_okButton->setEnabled(!pending);
}

void CUserManagerDialog::writeRights(QByteArray& block, int countAt, int listAt, const QStringList& rights)
{
    CBlockFields fields(block);
    // The count written is the limited one, so it matches the number of entries that follow;
    // rights beyond kMaxAccountRights are left out.
    const int count = std::min(static_cast<int>(rights.size()), cfg::kMaxAccountRights);
    fields.setInt32(countAt, count);
    // Entries lie kAccountText bytes apart: at 32 bytes the third key (k = 2) starts at listAt +
    // 64. Entries past the count keep what the block already held.
    for (int k = 0; k < count; ++k)
        fields.setText(listAt + k * cfg::kAccountText, cfg::kAccountText, rights[k]);
}

QGridLayout* CUserManagerDialog::buttonRow(const QString& okText, const char* layoutName)
{
    auto* row = named(new QGridLayout, layoutName);
    auto* ok = new QToolButton(this);
    ok->setText(okText);
    ok->setFixedSize(90, 30);
    auto* cancel = new QToolButton(this);
    cancel->setText(tr("Cancel"));
    cancel->setFixedSize(90, 30);
    // Equal expanding spacers in columns 0 and 3 keep the two buttons centred when the dialog is
    // widened.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    row->addWidget(ok, 0, 1);
    row->addWidget(cancel, 0, 2);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    connect(cancel, &QToolButton::clicked, this, &QDialog::reject);
    // The style sheet names both "CommonToolButton"; their form names stay findable.
    ok->setProperty("formName",
                    okText == tr("Modify") ? QStringLiteral("toolButtonModify") : QStringLiteral("toolButtonOK"));
    cancel->setProperty("formName", QStringLiteral("toolButtonCancel"));
    // From here on okButton() is valid, so a dialog connects its OK handler only after calling
    // this method.
    m_okButton = ok;
    finishFrame(ok, cancel);
    return row;
}
