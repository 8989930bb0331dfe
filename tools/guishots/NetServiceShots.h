// The pictures of the further network-service pages: each placed as a tab of the "Network"
// container of the simulated device, the Wi-Fi page with a search's list and a chosen row, the
// IP filter with addresses in both lists.
#pragma once

class QWidget;

QWidget* showNetIpFilterBlack();
QWidget* showNetIpFilterWhite();
QWidget* showNetNtp();
QWidget* showNetArsp();
QWidget* showNet3G();
QWidget* showNetMobile();
QWidget* showNetUpnp();
QWidget* showNetWifi();
QWidget* showNetAlarmCenter();
QWidget* showNetPms();
QWidget* showNetPhone();
QWidget* showNetMms();
QWidget* showNetDomainServer();
QWidget* showNetGodEye();
QWidget* showNetKeyboard();
QWidget* showNetLocalSdk();
QWidget* showNetSpvmn();
QWidget* showNetVpn();
QWidget* showNetIpv6();
QWidget* showNetTutk();
