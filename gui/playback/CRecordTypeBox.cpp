/*
 * Fills a combo box with the record types 0 to 4, storing each type as item data, from which
 * recordType() reads the choice back.
 */
#include "playback/CRecordTypeBox.h"

#include "playback/PlaybackCommon.h"
#include "ground/CSkin.h"

#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

CRecordTypeBox::CRecordTypeBox(QWidget* parent) : QComboBox(parent)
{
    setIconSize(QSize(20, 20));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const QString image = getSkinPath() + QStringLiteral("/buttons/skin.png");
    const bool hasImage = QFileInfo::exists(image);
    for (int type = 0; type <= 4; ++type) {
        QIcon icon;
        if (hasImage) {
            // The image supplies only the square's size, since fill() overwrites its pixels;
            // without the file the entries have text alone.
            QPixmap square(image);
            square.fill(type == 0 ? QColor(0, 0, 0, 0) : PlaybackCommon::recordTypeColour(type));
            icon = QIcon(square);
        }
        addItem(icon, PlaybackCommon::recordTypeText(type), type);
    }
    setCurrentIndex(0);
}

int CRecordTypeBox::recordType() const
{
    return currentData().toInt();
}
