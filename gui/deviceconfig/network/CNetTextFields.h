// The text fields of a network page: each line edit with the field of the block it shows.
//   load:  every edit shows its field's text, read within the field (a full field without a
//          terminator stops at its end, never in the next field), and what it showed is kept;
//   fit:   before a save, the first changed text that does not fit its field whole is named in
//          a toast and the save is refused (nothing is cut: a cut password is another password);
//   store: only the texts the operator changed are written, so a device text that is not UTF-8
//          or that the page shows differently goes back byte for byte.
// Fields may be given relative to a base (the entry of a list the page shows, see setBase).
#pragma once

#include "deviceconfig/framework/CFieldGuard.h"

#include <QPointer>
#include <QString>

#include <vector>

class CBlockFields;
class QLineEdit;

class CNetTextFields
{
public:
    // `terminated`: the device reads the field up to a zero byte that must be there; otherwise
    // a text may fill the field. `caption` names the field in the refusal.
    void add(QLineEdit* edit, int at, int width, const QString& caption, bool terminated = false);
    void setBase(int base) { m_base = base; }

    void load(const CBlockFields& fields);
    bool fit() const;
    // Writes the changed texts; from then on they count as what the block holds.
    void store(CBlockFields& fields);
    // Takes what the edit shows now as what the load showed (a page that shows a stored text
    // otherwise, as the e-mail recipient "none" shown empty, calls it after changing the text).
    void rememberShown(QLineEdit* edit);
    // True when the edit's text differs from what the block holds (the last load or store).
    bool changed(const QLineEdit* edit) const;

private:
    struct Field {
        QPointer<QLineEdit> edit;
        int at;
        int width;
        QString caption;
        bool terminated;
    };
    std::vector<Field> m_fields;
    CFieldGuard m_guard;
    int m_base = 0;
};
