/*
 * Builds a drag payload whose "id" is UTF-8 text: device 3, channel 1 gives "3_1".
 */
#include "emap/MyMimeData.h"

MyMimeData::MyMimeData() : m_formats({QStringLiteral("mydata"), QStringLiteral("id")}) {}

MyMimeData* MyMimeData::forCamera(int deviceId, int channel)
{
    auto* data = new MyMimeData;
    data->setData(QStringLiteral("id"), QStringLiteral("%1_%2").arg(deviceId).arg(channel).toUtf8());
    return data;
}

bool MyMimeData::hasFormat(const QString& mimeType) const
{
    return m_formats.contains(mimeType) || QMimeData::hasFormat(mimeType);
}
