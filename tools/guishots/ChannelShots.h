// The Overlay and Channel Manager pictures of guishots: a simulated recorder with 4 analog and 8
// digital channels and devices on its network, its Overlay page with a picture, titles and two
// masks, the channel-name dialog, each Channel Manager tab, the remote channel dialog after a
// search and the network settings dialog.
#pragma once

class QWidget;

QWidget* showOverlayPage();
QWidget* showChannelNameDialog();
QWidget* showDigitalChannelTab();
QWidget* showChannelStatusTab();
QWidget* showChannelModeTab();
QWidget* showRemoteChannelDialog();
QWidget* showRemoteNetSetDialog();
