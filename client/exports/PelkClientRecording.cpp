// Exports of local recordings that no request handle carries: the conversion of a raw recording
// to AVI, done by the player on the caller's thread.
#include "api/PelkClient.h"

#include "media/CDecodeManager.h"

#include <QFile>

PELK_API int Pelk_Client_ChangedRecordFormatFromH264ToAVI(QString source, QString target)
{
    if (source.isEmpty() || target.isEmpty())
        return PELK_ERR_INVALID_PARAM;
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    return CDecodeManager::ConvertRecordFile(from.constData(), to.constData(), CDecodeManager::kConvertToAvi, nullptr,
                                             nullptr);
}
