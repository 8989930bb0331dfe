// The Device Config window's page table: one row per configuration page. A row names the
// page's configuration id, its class, where it shows (a function of the main panel, and its tab
// in that function's container), its titles in the read and save toasts, its block size, the
// capability byte that offers it and the operator right it is opened under. The window builds
// its stack and buttons from the rows, the containers (Network, Encode, Video Detect, Tool
// Manager, Channel Manager) their pages and tabs, the page base its toast titles and the window
// its reply size checks and its right; so a new page is its class and one row.
#pragma once

#include "ground/AppRights.h"

#include <vector>

class QWidget;

namespace cfg {

// The operator right the Device Config window and its pages are opened under.
constexpr int kRightDeviceConfig = AppRights::DeviceConfig;

// A row's capability, besides a capability byte (0 and up): offered always, or never by its
// container on its own. The container then keeps the page out of its tabs (the encode
// snapshot page) or shows it once a caller places it (the further network services).
constexpr int kOfferedAlways = -1;
constexpr int kPlacedOnly = -2;

struct PageRow {
    int id;            // configuration id of the page's block (-1: a container without one)
    int function;      // the main panel's function (fn::) whose window shows the page
    int group;         // the main panel's button group of a function's own page (0: no button)
    const char* label; // the button's label and tip (translated by the window)
    const char* tip;
    const char* icon;                    // the button's skin image
    const char* tab;                     // the tab in the function's container (null: the function's own page)
    const char* readTitle;               // title of the read-failure toast (null: none)
    const char* saveTitle;               // title of the save toast (null: none)
    int size;                            // block size in bytes (0: no block of its own)
    int capability;                      // the capability byte that offers the tab, kOfferedAlways or kPlacedOnly
    int right;                           // the operator right the page is opened under
    QWidget* (*create)(QWidget* parent); // null: made by its container itself
};

// Every row, in the order the panel shows the buttons and the containers their tabs.
const PageRow* pageRows(int& count);
// The row of a configuration id, or null.
const PageRow* pageRowOf(int id);
// True when the selected device offers the row's page: always, or by its capability byte.
bool offered(const PageRow& row);
// The rows that are pages of a container's function (not the function's own page), in table
// order: the container makes its pages and tabs from them.
std::vector<const PageRow*> partsOf(int function);
// The right the window is opened under: the one every row carries.
int windowRight();

} // namespace cfg
