/*
 * Ties line edits to byte ranges of a block and uses one guard, keyed by object name, to tell
 * which texts were changed. The names must therefore be set and unique among the edits added. A
 * save calls fit before store, because fit reports a text that is too long and store does not.
 */
#include "CNetTextFields.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "widgets/FancyMessageBox.h"

#include <QCoreApplication>
#include <QLineEdit>

void CNetTextFields::add(QLineEdit* edit, int at, int width, const QString& caption, bool terminated)
{
    m_fields.push_back({edit, at, width, caption, terminated});
}

void CNetTextFields::load(const CBlockFields& fields)
{
    m_guard.clear();
    for (const Field& field : m_fields) {
        if (!field.edit)
            continue;
        // Positions are relative to m_base, so setBase must come before load, and the same base
        // must hold for store.
        field.edit->setText(fields.text(m_base + field.at, field.width));
        m_guard.remember(field.edit->objectName(), field.edit->text());
    }
}

void CNetTextFields::rememberShown(QLineEdit* edit)
{
    if (edit)
        m_guard.remember(edit->objectName(), edit->text());
}

bool CNetTextFields::changed(const QLineEdit* edit) const
{
    return edit && m_guard.differs(edit->objectName(), edit->text());
}

bool CNetTextFields::fit() const
{
    for (const Field& field : m_fields) {
        if (!changed(field.edit) || CBlockFields::textFits(field.edit->text(), field.width, field.terminated))
            continue;
        // For a 32-byte field the limit named is 31 when a terminator is required, otherwise 32.
        FancyMessageBox::showMessage(QCoreApplication::translate("CNetTextFields", "%1 is too long: at most %2 bytes")
                                         .arg(field.caption)
                                         .arg(field.terminated ? field.width - 1 : field.width));
        return false;
    }
    return true;
}

void CNetTextFields::store(CBlockFields& fields)
{
    for (const Field& field : m_fields) {
        if (field.edit && m_guard.changed(field.edit->objectName(), field.edit->text()))
            fields.setTextIfFits(m_base + field.at, field.width, field.edit->text(), field.terminated);
    }
}
