// The TV-wall pictures of guishots: the decoder window in each of its states with two simulated
// decoders on the wall, a decoder's output box (alone, and over the main window after a click
// there, and with the notice of a camera the decoder cannot pull), the name dialog and the forms.
#pragma once

#include "tvwall/CDecoderFuncBar.h"
#include "tvwall/CDigiChannelCfgPanel.h"
#include "tvwall/CRemoteChannelCfgPanel.h"

#include <QProcess>
#include <QStringList>

class QWidget;

// Defined by guishots' main: a devicesim beside the program on a free port.
bool startDeviceSimulator(QProcess& simulator, quint16& port, const QStringList& extra);

QWidget* showTvWallNoScheme();
QWidget* showTvWallEditing();
QWidget* showTvWallViewing();
QWidget* showTvWallOutputBox();
QWidget* showTvWallOutputBoxAfterClick();
QWidget* showTvWallCameraRefused();
// Hides the notice and takes the shot's camera off the list.
void putAwayTvWallCameraRefused();
QWidget* showTvWallNameDialog();
