// What the simulated devices were asked to do, in order, for the control port's `history`:
// logins and refused logins (by method, never with a secret), reboots, clock settings, key
// frames and PTZ commands. Bounded: the oldest entries go first.
#ifndef DEVICESIM_CSIMHISTORY_H
#define DEVICESIM_CSIMHISTORY_H

#include <QString>
#include <QStringList>

class CSimHistory
{
public:
    static constexpr int kMaxEntries = 1000;

    void Add(const QString& entry)
    {
        m_entries.append(entry);
        if (m_entries.size() > kMaxEntries)
            m_entries.removeFirst();
    }
    void Clear() { m_entries.clear(); }
    // One line for the control port: entries separated by " | ".
    QString Joined() const { return m_entries.join(QStringLiteral(" | ")); }
    const QStringList& Entries() const { return m_entries; }

private:
    QStringList m_entries;
};

#endif
