/*
 * Builds the dialog's widgets in code and turns an accepted picture path and map name into one
 * addMap signal. The path arrives through setPicturePath or the Browse button and lands in a
 * read-only field, so it cannot be typed. OK copies both fields into members and emits them only
 * when neither is empty. The picture chooser is one hook for the whole process, shared by all
 * instances of the dialog.
 */
#include "emap/CEditMapSources.h"

#include "widgets/FancyMessageBox.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

namespace {

CEditMapSources::PictureChooser& Chooser()
{
    // Created on the first call, so it does not depend on the initialisation order of other files'
    // statics. While it is empty, choosePicture opens the real file dialog.
    static CEditMapSources::PictureChooser chooser;
    return chooser;
}

} // namespace

CEditMapSources::CEditMapSources(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString());
    resize(443, 124);

    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(tr("Picture"), this);
    label->setObjectName(QStringLiteral("label"));
    m_filepath = new QLineEdit(this);
    m_filepath->setObjectName(QStringLiteral("filepath"));
    m_filepath->setReadOnly(true);
    m_filepath->setContextMenuPolicy(Qt::NoContextMenu);
    auto* browse = new QPushButton(tr("Browse"), this);
    browse->setObjectName(QStringLiteral("browse"));
    // Push buttons in a QDialog are auto-default: with the focus on Browse, Enter would press it
    // instead of OK. Cancel is switched off for the same reason.
    browse->setAutoDefault(false);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_filepath, 0, 1, 1, 3);
    grid->addWidget(browse, 0, 4);

    auto* nameLabel = new QLabel(tr("Name"), this);
    nameLabel->setObjectName(QStringLiteral("label_2"));
    m_mapName = new QLineEdit(this);
    m_mapName->setObjectName(QStringLiteral("mapName"));
    m_mapName->setMaximumWidth(150);
    m_mapName->setContextMenuPolicy(Qt::NoContextMenu);
    m_mapName->setMaxLength(16);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(m_mapName, 1, 1, 1, 3);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(buttons, 2, 0, 1, 5);

    // Binds each on_<objectName>_clicked slot to the child of that name, so it must come after the
    // buttons are created and named. Renaming a button or its slot still compiles but leaves the
    // button dead.
    QMetaObject::connectSlotsByName(this);
}

void CEditMapSources::setPicturePath(const QString& path)
{
    m_filepath->setText(path);
}

QString CEditMapSources::choosePicture(QWidget* parent)
{
    if (Chooser())
        return Chooser()(parent);
    return QFileDialog::getOpenFileName(parent, tr("Browse"), QDir::currentPath(),
                                        QStringLiteral("*.png *.xpm *.jpg *.bmp"));
}

void CEditMapSources::setPictureChooser(PictureChooser chooser)
{
    Chooser() = std::move(chooser);
}

void CEditMapSources::on_browse_clicked()
{
    m_filepath->setText(choosePicture(this));
}

void CEditMapSources::on_ok_clicked()
{
    m_path = m_filepath->text();
    m_name = m_mapName->text();
    // Both refusals return without accept(), which keeps the dialog open with the texts as they
    // were.
    if (m_path.isEmpty()) {
        FancyMessageBox::showMessage(tr("The path of picture is empty!"));
        return;
    }
    if (m_name.isEmpty()) {
        FancyMessageBox::showMessage(tr("The name of picture is empty!"));
        return;
    }
    // Directly connected receivers run here, before the dialog closes.
    emit addMap(m_path, m_name);
    accept();
}

void CEditMapSources::on_cancel_clicked()
{
    reject();
}
