/*
 * Gives configuration pages their grid, fields and load helpers. A page builds its rows top down
 * with addRow and ends with closeGrid. On load, each show helper sets a widget and then hands
 * CFieldGuard the state the widget reports, keyed by prefix plus object name. Names within one
 * guard therefore have to differ, by name or by prefix.
 */
#include "NetPageForm.h"

#include "NetRules.h"
#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

namespace netform {

QGridLayout* grid(QWidget* page, int left, int top)
{
    auto* layout = new QGridLayout(page);
    layout->setObjectName(QStringLiteral("gridLayout"));
    layout->setVerticalSpacing(15);
    layout->setContentsMargins(left, top, 9, 9);
    return layout;
}

QLineEdit* lineEdit(QWidget* page, const char* name, int maxWidth)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(maxWidth);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
}

void switchWith(QCheckBox* enable, const QList<QWidget*>& fields)
{
    // The list is captured by value because the lambda outlives this call; the widgets themselves
    // are not owned here.
    const auto follow = [fields](bool on) {
        for (QWidget* field : fields)
            field->setEnabled(on);
    };
    // Applied once by hand, since toggled is emitted only on a change and would leave the initial
    // state unset.
    follow(enable->isChecked());
    QObject::connect(enable, &QCheckBox::toggled, enable, follow);
}

QComboBox* comboBox(QWidget* page, const char* name, int maxWidth)
{
    auto* combo = new QComboBox(page);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setMaximumWidth(maxWidth);
    return combo;
}

// A null caption or field leaves its cell empty. A second pair on the same row takes column 2, and
// closeGrid then needs columns = 4.
void addRow(QGridLayout* grid, int row, QWidget* caption, QWidget* field, int column)
{
    if (caption)
        grid->addWidget(caption, row, column);
    if (field)
        grid->addWidget(field, row, column + 1);
}

void closeGrid(QGridLayout* grid, int lastRow, int columns)
{
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, columns);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), lastRow + 1, 0);
}

QString ipv4Text(const char* field)
{
    // Read as unsigned, so that an octet such as 192 does not come out negative where char is
    // signed.
    const auto* bytes = reinterpret_cast<const unsigned char*>(field);
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

bool emptyAddress(const QString& text)
{
    for (const QChar c : text)
        if (c != QLatin1Char('.') && c != QLatin1Char(' '))
            return false;
    return true;
}

bool parseIpv4(const QString& text, uint32_t& addressOrder)
{
    if (emptyAddress(text)) {
        addressOrder = 0;
        return true;
    }
    quint32 host = 0;
    if (!netrules::parseAddress(text, host))
        return false;
    // Blocks hold little-endian words: the dotted order is the host order reversed.
    addressOrder = CConfigPageBase::swapByteOrder(host);
    return true;
}

namespace {

QString keyOf(const QWidget* widget, const QString& prefix)
{
    return prefix + widget->objectName();
}

} // namespace

void showText(CFieldGuard& guard, QLineEdit* edit, const QString& text, const QString& prefix)
{
    edit->setText(text);
    // Remembers the text read back from the edit, because an input mask can change what setText
    // was given.
    guard.remember(keyOf(edit, prefix), edit->text());
}

void showChecked(CFieldGuard& guard, QCheckBox* box, bool on, const QString& prefix)
{
    box->setChecked(on);
    guard.remember(keyOf(box, prefix), box->isChecked());
}

void showIndex(CFieldGuard& guard, QComboBox* combo, int index, const QString& prefix)
{
    // With three items, indexes 0 to 2 are selected; 3 or a negative value clears the selection,
    // and -1 is what gets remembered.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    guard.remember(keyOf(combo, prefix), combo->currentIndex());
}

void showNumber(CFieldGuard& guard, QLineEdit* edit, int value, const QString& prefix)
{
    showText(guard, edit, QString::number(value), prefix);
}

void showIpv4(CFieldGuard& guard, QLineEdit* edit, const char* field, const QString& prefix)
{
    showText(guard, edit, ipv4Text(field), prefix);
}

QString fieldName(const QLabel* caption)
{
    if (!caption)
        return QString();
    QString text = caption->text().trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

} // namespace netform
