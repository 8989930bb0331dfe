// The sensitivity list of the detection pages: levels 1 (lowest) to 6 (highest) at indexes
// 0 to 5. A level off the list shows no item and goes back as it came.
#pragma once

#include "CBlockFields.h"
#include "CFieldGuard.h"

#include <QComboBox>
#include <QCoreApplication>

namespace sensitivity {

inline QComboBox* create(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("comboBoxSensitivity"));
    combo->setMinimumWidth(130);
    for (const char* level :
         {QT_TRANSLATE_NOOP("Sensitivity", "Lowest"), QT_TRANSLATE_NOOP("Sensitivity", "Lower"),
          QT_TRANSLATE_NOOP("Sensitivity", "Middle"), QT_TRANSLATE_NOOP("Sensitivity", "Higher"),
          QT_TRANSLATE_NOOP("Sensitivity", "Very High"), QT_TRANSLATE_NOOP("Sensitivity", "Highest")})
        combo->addItem(QCoreApplication::translate("Sensitivity", level));
    return combo;
}

inline void fill(QComboBox* combo, const CBlockFields& fields, int at, CFieldGuard& guard)
{
    const int level = fields.int32(at);
    combo->setCurrentIndex(level >= 1 && level <= 6 ? level - 1 : -1);
    guard.remember(combo->objectName(), combo->currentIndex());
}

inline void collect(QComboBox* combo, CBlockFields& fields, int at, CFieldGuard& guard)
{
    if (combo->currentIndex() >= 0 && guard.changed(combo->objectName(), combo->currentIndex()))
        fields.setInt32(at, combo->currentIndex() + 1);
}

} // namespace sensitivity
