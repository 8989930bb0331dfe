// What each widget of a page showed when its block was loaded, so that a save writes a field
// only when the operator changed its widget. A value no widget can show (a level off the list,
// a baud rate the combo does not hold, a mode of a newer firmware) is therefore sent back as the
// device sent it instead of as the widget's fallback.
//
// Keys name a field (usually the widget's object name, with an index for list items):
//   load:  m_guard.clear(); ... m_guard.remember("comboBoxSensitivity", combo->currentIndex());
//   save:  if (m_guard.changed("comboBoxSensitivity", combo->currentIndex())) fields.setInt32(...);
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class CFieldGuard
{
public:
    // Forgets every value: called at the start of each load.
    void clear() { m_shown.clear(); }
    void remember(const QString& key, const QVariant& shown) { m_shown.insert(key, shown); }
    bool remembers(const QString& key) const { return m_shown.contains(key); }
    // True when `now` differs from what the widget showed at load. A key never remembered
    // counts as changed: such a field has no loaded value to keep.
    bool changed(const QString& key, const QVariant& now) const
    {
        const auto found = m_shown.constFind(key);
        return found == m_shown.constEnd() || found.value() != now;
    }

private:
    QHash<QString, QVariant> m_shown;
};
