// The channel names of a device, two to a row, opened from the Overlay page's "Setting" button.
// It warns when a name reaches the 64 bytes of its field; the names it hands back fit it.
#pragma once

#include "widgets/CFramelessDialog.h"

#include <QByteArray>
#include <QList>

class QLineEdit;

class CChannelNameSet : public CFramelessDialog
{
    Q_OBJECT
public:
    static constexpr int kNameBytes = 64;
    static constexpr int kTableBytes = 64 * kNameBytes;

    explicit CChannelNameSet(QWidget* parent = nullptr);

    // `names` is the 4096-byte table (64 names of 64 bytes); the counts are clamped so that
    // n1 + n2 never exceeds the table's 64 names.
    void setChannelInfo(const char* names, int total, int n1, int n2);
    int total() const { return m_total; }
    const QList<QLineEdit*>& edits() const { return m_edits; }
    // The table as received, with the shown names as typed, each cut to 63 bytes.
    QByteArray names() const;

public slots:
    void onChannelNameChanged(const QString& text);
    void onBtnOk();
    void onBtnCancel();

private:
    QByteArray m_names;
    int m_total = 0;
    int m_n1 = 0;
    int m_n2 = 0;
    QList<QLineEdit*> m_edits;
};
