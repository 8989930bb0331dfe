// What the playback window tests share: records as a search returns them, the toast's text and
// answering a modal dialog once it is up.
#pragma once

#include "PelkClient.h"
#include "widgets/CModelManager.h"
#include "widgets/FancyMessageBox.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QTimer>

#include <cstring>
#include <functional>

inline Pelk_RecordInfo deviceRecord(int device, int channel, const QDateTime& begin, const QDateTime& end,
                                    const char* name = "file.h264", int type = 3, int sizeKb = 100)
{
    Pelk_RecordInfo record;
    record.deviceId = device;
    record.channel = channel;
    record.source = 1;
    record.recordType = type;
    record.fileSize = sizeKb;
    std::strncpy(record.fileName, name, sizeof record.fileName - 1);
    record.beginTime = begin.toSecsSinceEpoch();
    record.endTime = end.toSecsSinceEpoch();
    return record;
}

inline QString toastText()
{
    FancyMessageBox* toast = FancyMessageBox::instance();
    return toast ? toast->text() : QString();
}

inline void clearToast()
{
    if (FancyMessageBox* toast = FancyMessageBox::instance())
        toast->setText(QString());
}

// Hands the next modal dialog of type T to `act` once it is shown.
template <typename T>
void whenModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start(20);
}
