// The record-plan and local-settings pictures of guishots: the record settings and system
// configuration windows, the three record-plan tabs with a channel assigned and a week filled
// in, the period dialog, the alarm prompt page, the cloud form and the small device-set panel.
#pragma once

class QWidget;

// Window 1's plan (weekdays, office hours), shown; with `all`, the "All" choice, where the
// windows without that plan make the boxes half-ticked.
QWidget* showRecordSettings(bool all = false);
QWidget* showSystemConfig();
// `device`: the logged-in simulated device, assigned to the first plan channels.
QWidget* showRecordPlan(int tab, int device);
QWidget* showPeriodDialog();
QWidget* showAlarmPrompt();
QWidget* showCloudForm();
QWidget* showDeviceSetList();
