// What the placed network-service pages add to the shared form blocks (NetForm.h) and field
// rules (NetRules.h): labelled rows on a grid, and load helpers that remember what each widget
// showed, so that a save writes only what the operator changed (CNetFormWriter).
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

class CFieldGuard;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace netform {

// The page's grid, named "gridLayout", with vertical spacing 15 and the given left/top margins.
QGridLayout* grid(QWidget* page, int left, int top);
// A line edit at most `maxWidth` wide, without a context menu.
QLineEdit* lineEdit(QWidget* page, const char* name, int maxWidth);
QComboBox* comboBox(QWidget* page, const char* name, int maxWidth = 150);
// A caption and its field on `row`, from `column`.
void addRow(QGridLayout* grid, int row, QWidget* caption, QWidget* field, int column = 0);
// Spacers that push the form to the top left.
void closeGrid(QGridLayout* grid, int lastRow, int columns = 2);
// The fields a service's Enable box switches: they can be edited only while it is ticked, from
// now on and whenever a load or the operator changes the box.
void switchWith(QCheckBox* enable, const QList<QWidget*>& fields);

// A block's IPv4 field (first octet at the lowest offset) as dotted text.
QString ipv4Text(const char* field);
// Parses an IPv4 field: true with the bytes in address order for a complete address or an
// empty field, the mask's dots alone (0.0.0.0); false for a half-typed or otherwise invalid one.
bool parseIpv4(const QString& text, uint32_t& addressOrder);
// True when the field holds the mask's dots and blanks alone.
bool emptyAddress(const QString& text);

// Load helpers: set the widget and remember what it shows under its object name (with `prefix`).
void showText(CFieldGuard& guard, QLineEdit* edit, const QString& text, const QString& prefix = QString());
void showChecked(CFieldGuard& guard, QCheckBox* box, bool on, const QString& prefix = QString());
// Selects item `index`, or none when the value is off the list.
void showIndex(CFieldGuard& guard, QComboBox* combo, int index, const QString& prefix = QString());
void showNumber(CFieldGuard& guard, QLineEdit* edit, int value, const QString& prefix = QString());
void showIpv4(CFieldGuard& guard, QLineEdit* edit, const char* field, const QString& prefix = QString());

// The text of a caption without a trailing colon, to name a field in a refusal.
QString fieldName(const QLabel* caption);

} // namespace netform
