// The decoder's digital-channel panel: channel, enable switch, link mode, stay time and the
// list of network configurations feeding the channel. It is a form only: apart from Close its
// controls change nothing and send nothing.
#pragma once

#include <QDialog>

class CDialogTitle;
class QCheckBox;
class QComboBox;
class QDropEvent;
class QLabel;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDigiChannelCfgPanel : public QDialog
{
    Q_OBJECT
public:
    // The child widgets are created here with the dialog as parent, so they live exactly as long
    // as it does.
    explicit CDigiChannelCfgPanel(QWidget* parent = nullptr);

    void setDecoderId(const long& decoderId);
    // Affects the link mode, stay time, time sync box and list as one group; nothing in this class
    // calls it, so the owner has to.
    void setConfigEnabled(bool enabled);

    // The accessors lend widgets that the dialog owns: callers may read and change them but must
    // not delete them or use them after the dialog is gone.
    QTreeWidget* channelList() const { return m_channelList; }
    // Its value stays within 10 to 600.
    QSpinBox* tourTime() const { return m_sbTourTime; }
    QCheckBox* timeSyncBox() const { return m_ckbTimeSyn; }
    QComboBox* linkModeBox() const { return m_cmbLinkMode; }

public slots:
    void onUpdateConfig();
    void onBtnUpdate();
    void onBtnSave();
    void onBtnDelete();
    void onBtnInsert();
    void onBtnCancel();
    void onEnableChanged(bool checked);
    void onTimeCheckChanged(bool checked);
    void onSingleCfgNumChanged(QString text);
    // With a second overload below, a connect by member pointer has to name the wanted one through
    // qOverload.
    void onStayTimeChanged(QString text);
    void onStayTimeChanged();
    void onCurrentChannelChanged(int index);
    void onDropEvent(QDropEvent* event);
    void onLinkModeChanged(int index);
    void onTreeItemClicked(QTreeWidgetItem* item, int column);
    void onTreeItemDoubleClicked(QTreeWidgetItem* item, int column);

protected:
    // Watches the viewport of the list, and passes on whatever is not a drop there.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CDialogTitle* m_titlebar = nullptr;
    QLabel* m_lbChannel = nullptr;
    QComboBox* m_cmbChannel = nullptr;
    QCheckBox* m_ckbEnable = nullptr;
    QCheckBox* m_ckbTimeSyn = nullptr;
    QLabel* m_lbLinkMode = nullptr;
    QComboBox* m_cmbLinkMode = nullptr;
    QLabel* m_lbStayTime = nullptr;
    QSpinBox* m_sbTourTime = nullptr;
    QLabel* m_lbSecond = nullptr;
    QLabel* m_lbCfgList = nullptr;
    QTreeWidget* m_channelList = nullptr;
    QToolButton* m_btnDelete = nullptr;
    QToolButton* m_btnInsert = nullptr;
    QToolButton* m_btnUpdate = nullptr;
    QToolButton* m_btnSave = nullptr;
    QToolButton* m_btnClose = nullptr;
};
