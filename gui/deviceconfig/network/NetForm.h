// Building blocks of the network pages' forms: widgets named as the forms name them, and the
// grid most of the pages sit in (spacing 6, rows 15 apart, 40 pixels in from the top left).
#pragma once

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace netform {

inline QLabel* label(QWidget* page, const char* name, const QString& text)
{
    auto* l = new QLabel(text, page);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A line edit of at least 150 pixels without a context menu, as the pages' text fields are.
inline QLineEdit* lineEdit(QWidget* page, const char* name)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(150);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
}

inline QCheckBox* checkBox(QWidget* page, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, page);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

inline QGridLayout* pageGrid(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setVerticalSpacing(15);
    grid->setContentsMargins(40, 40, 9, 9);
    return grid;
}

} // namespace netform
