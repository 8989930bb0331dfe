#include "playback/CDownloadByTimeDialog.h"

#include "playback/PlaybackCommon.h"
#include "ground/FieldText.h"
#include "widgets/FancyMessageBox.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

QToolButton* makeDialogButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("CommonToolButton"));
    button->setText(text);
    // As wide as its text needs in every language.
    button->setMinimumSize(85, 25);
    return button;
}

} // namespace

CDownloadByTimeDialog::CDownloadByTimeDialog(const Pelk_RecordInfo& record, QWidget* parent)
    : CFramelessDialog(parent), m_begin(new QDateTimeEdit(this)), m_end(new QDateTimeEdit(this)), m_record(record)
{
    // A title of its own and no window buttons: a small question of the playback window.
    setWindowTitle(tr("Download by Time"));
    auto* layout = new QGridLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(15, 45, 15, 15);
    layout->addWidget(new QLabel(tr("begin time:"), this), 0, 0);
    layout->addWidget(m_begin, 0, 1);
    layout->addWidget(new QLabel(tr("end time:"), this), 1, 0);
    layout->addWidget(m_end, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    m_download = makeDialogButton(tr("Download"), this);
    m_cancel = makeDialogButton(tr("Cancel"), this);
    buttons->addWidget(m_download);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons, 2, 1);

    m_begin->setDateTime(PlaybackCommon::localTime(m_record.beginTime));
    m_end->setDateTime(PlaybackCommon::localTime(m_record.endTime));
    connect(m_download, &QToolButton::clicked, this, &CDownloadByTimeDialog::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CDownloadByTimeDialog::onCancel);
}

QDateTime CDownloadByTimeDialog::beginTime() const
{
    return m_begin->dateTime();
}
QDateTime CDownloadByTimeDialog::endTime() const
{
    return m_end->dateTime();
}

void CDownloadByTimeDialog::onOK()
{
    // Moving the focus makes the edit that had it finish the entry being typed.
    if (m_begin->hasFocus())
        m_end->setFocus();
    else if (m_end->hasFocus())
        m_begin->setFocus();
    // A span that ends before it begins has nothing to download; the operator corrects it here.
    if (m_end->dateTime() <= m_begin->dateTime()) {
        FancyMessageBox::showMessage(tr("The begin time must be before the end time!"));
        return;
    }
    accept();
}

void CDownloadByTimeDialog::onCancel()
{
    reject();
}

Pelk_DownloadByTimeInfo CDownloadByTimeDialog::buildRequest(const Pelk_RecordInfo& record, const QString& fileName,
                                                            const QDateTime& begin, const QDateTime& end)
{
    Pelk_DownloadByTimeInfo request;
    request.deviceId = record.deviceId;
    request.channel = record.channel;
    request.recordType = record.recordType;
    request.beginTime = begin.toSecsSinceEpoch();
    request.endTime = end.toSecsSinceEpoch();
    FieldText::copy(fileName, request.fileName, 108);
    return request;
}
