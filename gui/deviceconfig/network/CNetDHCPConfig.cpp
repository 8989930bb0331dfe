/*
 * Gives an otherwise empty widget its name, title and starting size.
 */
#include "CNetDHCPConfig.h"

CNetDHCPConfig::CNetDHCPConfig(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CNetDHCPConfig"));
    setWindowTitle(tr("CNetDHCPConfig"));
    resize(400, 300);
}
