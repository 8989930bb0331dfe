// What the five account dialogs share on top of their frame: the copy of the device's account
// database they were opened on, the right names, the rights table with its check boxes, the
// checks every text passes before it goes into a request, and the one request in flight.
//
// A request goes through the page's sender, which hands the window a copy that lives until
// the answer. While it is unanswered the dialog's OK button is disabled, so a second press
// cannot send again; the answer, or the device going away, enables it again.
#pragma once

#include "CAccountDatabase.h"
#include "CUserDialogFrame.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QGridLayout;
class QStandardItemModel;
class QTableView;

class CUserManagerDialog : public CUserDialogFrame
{
    Q_OBJECT
public:
    // Sends a request block of an id; returns the library's immediate result (> 0: on its way).
    using Sender = std::function<int(int id, const QByteArray& block)>;
    void setSender(Sender sender) { m_sender = std::move(sender); }

    bool requestPending() const { return m_pending; }
    // The device the dialog works on is gone or no longer chosen: no answer will come, and
    // the dialog closes without sending.
    void abandon();

    // A text's UTF-8 form must leave room for the terminator of its 32-byte field; otherwise
    // a toast names the field and the caller sends nothing.
    static bool fitsField(const QString& text, const QString& field);
    // Names: not empty once trimmed, not beginning with '&', no . [ ] % " or backslash.
    static bool validName(const QString& text);
    // The toast of a failed request: the device's reason where it gave one, else `failure`
    // ("Unknown Error!" for -1).
    static QString failureText(int result, const QString& failure);

protected:
    explicit CUserManagerDialog(QWidget* parent);

    // Takes a fresh copy of the page's database; false, changing nothing, without one.
    bool prepare(int deviceId, int channel, int configId, const QByteArray* database);
    void setRightNames(const QStringList* keys, const QStringList* texts);
    QString rightText(const QString& key) const;

    // The rights table: two columns, a check box on the number.
    void setupRightTable(QTableView* view, QStandardItemModel* model);
    // One row per key, checked where `checked` holds the key.
    void fillRights(QStandardItemModel* model, const QStringList& keys, const QStringList& checked);
    // The keys of the checked rows, in table order.
    static QStringList checkedRights(const QStandardItemModel* model);
    static void checkAll(QStandardItemModel* model, bool on);

    // Sends `block` under the dialog's id. False when the library refused it at once (shown
    // as the failure of the request).
    bool send(const QByteArray& block, const QString& failure);
    // The answer to the request: toast, and on success the dialog closes.
    void answered(int result, const QString& success, const QString& failure);
    // A refusal of the checks before anything was sent.
    static void refuse(const QString& text);

    // Gives a form widget its object name (tests and the style sheet find widgets by it).
    template <typename T>
    static T* named(T* widget, const char* name)
    {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }
    // The row of the two buttons between spacers, once the form has its size: the frame is
    // finished with them and Cancel closes the dialog. The OK button is okButton().
    QGridLayout* buttonRow(const QString& okText, const char* layoutName);
    QAbstractButton* okButton() const { return m_okButton; }
    void setPending(bool pending);
    // Writes a rights list (count, then one key per 32-byte entry) into a request block.
    static void writeRights(QByteArray& block, int countAt, int listAt, const QStringList& rights);

    int m_deviceId = -1;
    int m_channel = -1;
    int m_configId = -1;
    QByteArray m_database;
    CAccountDatabase m_accounts;
    QStringList m_rightKeys;
    QStringList m_rightTexts;

private:
    Sender m_sender;
    QAbstractButton* m_okButton = nullptr;
    bool m_pending = false;
};
