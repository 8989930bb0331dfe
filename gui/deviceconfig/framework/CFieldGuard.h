// What each field of a page's block holds, as its widget shows it, so that a save writes a field
// only when the operator changed its widget. A value no widget can show (a level off the list,
// a baud rate the combo does not hold, a mode of a newer firmware) is therefore sent back as the
// device sent it instead of as the widget's fallback.
//
// The guard follows the block, not the load: a field written by a save counts as holding the
// written value from then on, so setting a widget back to its loaded value after an Apply is a
// change again and reaches the device.
//
// Keys name a field (usually the widget's object name, with an index for list items):
//   load:  m_guard.clear(); ... m_guard.remember("comboBoxSensitivity", combo->currentIndex());
//   save:  if (m_guard.changed("comboBoxSensitivity", combo->currentIndex())) fields.setInt32(...);
// A save that stages its writes elsewhere first asks differs() and calls remember() for what it
// has really written once the staged block is taken.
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
    // True when `now` differs from what the block holds for the field. A key never remembered
    // counts as changed: such a field has no loaded value to keep.
    bool differs(const QString& key, const QVariant& now) const
    {
        const auto found = m_shown.constFind(key);
        return found == m_shown.constEnd() || found.value() != now;
    }
    // As differs(); when true the caller writes `now` into the block, and the guard takes it as
    // the field's value. Ask it only where a true answer is followed by the write.
    bool changed(const QString& key, const QVariant& now)
    {
        if (!differs(key, now))
            return false;
        m_shown.insert(key, now);
        return true;
    }

private:
    QHash<QString, QVariant> m_shown;
};
