/*
 * Gives an empty widget its object name, title and size.
 */
#include "CNetMultiCast.h"

CNetMultiCast::CNetMultiCast(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CNetMultiCast"));
    setWindowTitle(tr("CNetMultiCast"));
    resize(400, 300);
}
