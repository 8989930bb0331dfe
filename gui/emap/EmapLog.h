// The e-map's log: alarm marks that start and stop blinking, map pictures that do not load.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEmap)
