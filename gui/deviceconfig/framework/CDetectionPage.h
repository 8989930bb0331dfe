// What the motion, camera-masking and video-loss pages share: the 20-byte head of their blocks
// (offered linkage rows and counts), the Enable box before the linkage record, the linkage
// rows, and the rule that the Enable box switches every other widget of the page.
#pragma once

#include "CConfigPageBase.h"
#include "CFieldGuard.h"

class CLinkageBlock;
class QCheckBox;
class QGridLayout;

class CDetectionPage : public CConfigPageBase
{
    Q_OBJECT
public:
    CLinkageBlock* linkage() const { return m_linkage; }

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    virtual void onEnableCheckStatusChanged(int state);

protected:
    // `enableAt` and `linkageAt` are offsets in the block of `id`.
    CDetectionPage(QWidget* parent, int id, int enableAt, int linkageAt);
    // Builds the Enable box (row 0) and, from `linkageRow` on, the linkage rows.
    void buildForm(const QString& formName, int linkageRow, bool interval, const QString& secondsAlarmOut,
                   const QString& secondsRecord, const QString& periodButton);
    QGridLayout* grid() const { return m_grid; }
    // The page's own fields, before the linkage rows are filled and collected.
    virtual void fillOwn() {}
    virtual void collectOwn() {}
    // Widgets the Enable box leaves alone besides itself.
    virtual bool keptByEnable(QWidget* widget) const;

    CFieldGuard m_guard;
    QCheckBox* m_enable = nullptr;

private:
    int m_enableAt;
    int m_linkageAt;
    QGridLayout* m_grid = nullptr;
    CLinkageBlock* m_linkage = nullptr;
};
