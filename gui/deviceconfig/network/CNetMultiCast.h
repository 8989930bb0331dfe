// A form without content: it carries only its name, title and size, and no window shows it.
#pragma once

#include <QWidget>

class CNetMultiCast : public QWidget
{
    Q_OBJECT
public:
    explicit CNetMultiCast(QWidget* parent = nullptr);
};
