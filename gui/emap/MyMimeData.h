// The payload of a drag onto a map: it claims the formats "mydata" and "id" whether or not data
// is stored under them; the camera id travels as "id" ("<device>_<channel>").
#pragma once

#include <QMimeData>
#include <QStringList>

class MyMimeData : public QMimeData
{
public:
    MyMimeData();

    // The payload the e-map window drags for a channel; the one place that builds it.
    static MyMimeData* forCamera(int deviceId, int channel);

    bool hasFormat(const QString& mimeType) const override;

private:
    QStringList m_formats;
};
