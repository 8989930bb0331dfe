// The IP filter page (configuration id 11): a black list of banned and a white list of trusted
// IPv4 addresses, 64 each, edited on a working copy so that switching lists keeps both edits.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

#include <QByteArray>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetIPFiliter : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetIPFiliter(QWidget* parent = nullptr);

    static constexpr int kSlots = 64;

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onCurrentChangedIndexRestrictType(int index);
    void onAddIPAddress();
    void onDeleteIPAddress();
    void onstateChanged(int state);

private:
    // Offset of the list shown (0 black, otherwise white) in the block.
    int listOffset(int index) const;
    uint32_t slot(int list, int i) const;
    void showList(int index);
    void appendRow(uint32_t address);
    // Rewrites the list shown from the table: rows packed to the front, the rest free.
    void storeList();
    void enableLists(bool on);

    QStandardItemModel* m_model = nullptr;
    char* m_config = nullptr;
    QByteArray m_work;
    CFieldGuard m_guard;
    QCheckBox* m_enable = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_address = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_delete = nullptr;
    QTableView* m_table = nullptr;
};
