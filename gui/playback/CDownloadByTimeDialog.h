// Asks for the span of a device recording to download, starting from the file's own begin and
// end. It checks nothing: the library decides what to do with an empty or reversed span.
#pragma once

#include "PelkClient.h"

#include <QDateTime>
#include "widgets/CFramelessDialog.h"

class QDateTimeEdit;
class QToolButton;

class CDownloadByTimeDialog : public CFramelessDialog
{
    Q_OBJECT
public:
    // `record` is borrowed and must outlive the dialog.
    explicit CDownloadByTimeDialog(const Pelk_RecordInfo& record, QWidget* parent = nullptr);

    QDateTime beginTime() const;
    QDateTime endTime() const;
    QDateTimeEdit* beginEdit() const { return m_begin; }
    QDateTimeEdit* endEdit() const { return m_end; }
    QToolButton* downloadButton() const { return m_download; }
    QToolButton* cancelButton() const { return m_cancel; }

    // The request for the span chosen, for `record` whose file name is `fileName`.
    static Pelk_DownloadByTimeInfo buildRequest(const Pelk_RecordInfo& record, const QString& fileName,
                                                const QDateTime& begin, const QDateTime& end);

public slots:
    void onOK();
    void onCancel();

private:
    QDateTimeEdit* m_begin = nullptr;
    QDateTimeEdit* m_end = nullptr;
    const Pelk_RecordInfo& m_record;
    QToolButton* m_download = nullptr;
    QToolButton* m_cancel = nullptr;
};
