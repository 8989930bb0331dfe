#include "CRebootDevcie.h"

#include <memory>

void CRebootDevcie::showEvent(QShowEvent*)
{
    // The page has no block: it neither goes busy nor asks the window for anything.
    auto dialog = std::make_unique<CRebootDialog>();
    dialog->exec();
}
