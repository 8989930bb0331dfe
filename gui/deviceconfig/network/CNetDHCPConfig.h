// A form without content: it carries only its name, title and size, and no window shows it.
#pragma once

#include <QWidget>

class CNetDHCPConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CNetDHCPConfig(QWidget* parent = nullptr);
};
