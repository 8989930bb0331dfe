#pragma once

#include <QLabel>

// A label named for the style sheet and the tests.
inline QLabel* namedLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}
