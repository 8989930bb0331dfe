/*
 * Builds a strip of four labels in one row, entirely in the constructor; the class keeps no
 * pointers to them and does not change their texts afterwards.
 */
#include "shell/CBottomWidget.h"

#include "ground/CAppSettings.h"

#include <QHBoxLayout>
#include <QLabel>

CBottomWidget::CBottomWidget(QWidget* parent) : QWidget(parent)
{
    resize(535, 30);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    // Fixed geometry, not a layout on the bar itself: resizing the bar neither moves nor stretches
    // the row. Three gaps of 6 leave the labels 393 of the 411 pixels.
    container->setGeometry(10, 0, 411, 31);
    auto* row = new QHBoxLayout(container);
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    // Entry order is the order in the row.
    const struct {
        const char* name;
        QString text;
        Qt::Alignment alignment;
    } labels[] = {
        {"labelUserTag", tr("User:"), Qt::AlignCenter},
        {"labelUser", sLoginInfo().userName, Qt::AlignCenter},
        {"labelTimeTag", tr("Time:"), Qt::AlignCenter},
        {"labelTime", QStringLiteral("2014/12/20  12:00:00"), Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const auto& entry : labels) {
        auto* label = new QLabel(entry.text, container);
        label->setObjectName(QLatin1String(entry.name));
        label->setAlignment(entry.alignment);
        label->setStyleSheet(QStringLiteral("color:rgb(92,101,118);font-family:Arial Black;font-size:16px;"));
        row->addWidget(label);
    }
}
