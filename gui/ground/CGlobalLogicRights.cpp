// The facade's rights gate: what the logged-in operator may change. The windows and panels
// check a right before they open, but the actions behind them are reached from many places
// (the device tree of every page, the tiles, the group and device dialogs, a shortcut); each
// asks here, so one added later is refused like the others.
#include "ground/CGlobalLogic.h"

#include "ground/COperatorNotice.h"

#include <QMetaObject>

namespace {

// Told after the caller has shown what it shows for the refused result, so the operator is
// left with the program's one refusal text, as for a window he may not open.
void tellNoPower()
{
    QMetaObject::invokeMethod(
        COperatorNotice::instance(), [] { COperatorNotice::raise(CLogicTexts::noPowerText()); }, Qt::QueuedConnection);
}

} // namespace

int CGlobalLogic::refuseWithout(int right)
{
    if (getUserPower(right))
        return 0;
    tellNoPower();
    return PELK_ERR_NO_RIGHT;
}

int CGlobalLogic::refuseUnlessAdministrator()
{
    Pelk_UserInfo user;
    if (getLoginedUser(&user) == 1 && user.Name[0] != '\0' && user.Type == 0)
        return 0;
    tellNoPower();
    return PELK_ERR_NO_RIGHT;
}
