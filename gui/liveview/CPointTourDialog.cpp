/*
 * Collects a preset, a stay time and the fixed cruise number 1, and reports each button press as a
 * cruiseControl signal. The dialog sends nothing to a camera itself and keeps no list of points.
 * Only adding checks the stay time; removing passes it unchecked, and clearing sends zero for both
 * preset and stay time.
 */
#include "liveview/CPointTourDialog.h"

#include "widgets/FancyMessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

CPointTourDialog::CPointTourDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CPointTourDialog"));
    setWindowTitle(tr("CPointTourDialog"));
    resize(275, 136);
    auto* layout = new QGridLayout(this);
    layout->setSpacing(6);
    m_cruise = new QLineEdit(QStringLiteral("1"), this);
    m_cruise->setObjectName(QStringLiteral("m_leCruise"));
    m_cruise->setEnabled(false);
    m_preset = new QComboBox(this);
    m_preset->setObjectName(QStringLiteral("m_cmbPreset"));
    for (int preset = 1; preset <= 64; ++preset)
        m_preset->addItem(QString::number(preset));
    m_stayTime = new QLineEdit(this);
    m_stayTime->setObjectName(QStringLiteral("m_leStayTime"));
    // The pattern limits typing to two digits without a leading zero. A single digit counts as
    // unfinished input but stays in the field, and onAddPreset reads the text directly, so it
    // still has to check the lower limit.
    m_stayTime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]")), m_stayTime));
    m_stayTime->setText(QStringLiteral("5"));
    layout->addWidget(new QLabel(tr("Cruise:"), this), 0, 0);
    layout->addWidget(m_cruise, 0, 1, 1, 2);
    layout->addWidget(new QLabel(tr("Preset:"), this), 1, 0);
    layout->addWidget(m_preset, 1, 1, 1, 2);
    layout->addWidget(new QLabel(tr("Stay Time"), this), 2, 0);
    layout->addWidget(m_stayTime, 2, 1, 1, 2);
    // Each row ties an object name and a caption to a member slot, so the loop can create and
    // connect the buttons in column order.
    const struct {
        const char* name;
        QString text;
        void (CPointTourDialog::*slot)();
    } buttons[] = {{"m_btnAdd", tr("Add"), &CPointTourDialog::onAddPreset},
                   {"m_btnRemove", tr("Remove"), &CPointTourDialog::onRemovePreset},
                   {"m_btnClear", tr("Clear"), &CPointTourDialog::onClearPreset}};
    int column = 0;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(QLatin1String(b.name));
        connect(button, &QPushButton::clicked, this, b.slot);
        layout->addWidget(button, 3, column++);
    }
}

void CPointTourDialog::onAddPreset()
{
    // Empty text converts to 0 and is therefore refused like any other value below
    // kMinStaySeconds; 4 is refused, 12 goes out.
    const int stay = m_stayTime->text().toInt();
    if (stay < kMinStaySeconds) {
        FancyMessageBox::showMessage(tr("Stay time must be more than 5 seconds"));
        return;
    }
    // Whether the device took the point is told once it answered, never before.
    emit cruiseControl(kAddPoint, m_cruise->text().toInt(), m_preset->currentText().toInt(), stay);
}

void CPointTourDialog::onRemovePreset()
{
    // The point is named by the preset selected now; nothing here checks whether the cruise
    // contains it.
    emit cruiseControl(kRemovePoint, m_cruise->text().toInt(), m_preset->currentText().toInt(),
                       m_stayTime->text().toInt());
}

void CPointTourDialog::onClearPreset()
{
    // Only the cruise number counts here, so a selected preset has no influence on what is
    // cleared.
    emit cruiseControl(kClearCruise, m_cruise->text().toInt(), 0, 0);
}
