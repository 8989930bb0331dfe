// The "Encode Config" container: the pages of the page table's rows of its function, the
// stream page as its one tab, "Media", with Apply, OK and Cancel acting on it, and the snapshot
// page, built but kept out of the tabs. It relays the stream page's bit-rate questions to the
// window and the answers back.
#pragma once

#include <QWidget>

class CEncodeMediaConfig;
class CEncodeSnapShotConfig;
class QTabWidget;

class CEncodeConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CEncodeConfig(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    CEncodeMediaConfig* mediaPage() const { return m_media; }
    CEncodeSnapShotConfig* snapshotPage() const { return m_snapshot; }

signals:
    void getConfig(int nType, char* pConfig, int nSize);
    void saveConfig(int nType, char* pConfig, int nSize);
    void returnToMainPanel();
    void updateEncodeBitRateValue(int nStream, char* pData, int nResult);
    void updateQualifiedRate(int nStream, char* pData);
    void getCodeStearmValue(char* pConfig, int nChannel, int nStream, int* pBuffer);
    void getCodeStreamValueByFrameChanged(char* pConfig, int nChannel, char* pFormat, int nStream, int* pBuffer);

public slots:
    void onOk();
    void onApply();
    void onConcel();
    void tabCurrentChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTabWidget* m_tabs = nullptr;
    CEncodeMediaConfig* m_media = nullptr;
    CEncodeSnapShotConfig* m_snapshot = nullptr;
};
