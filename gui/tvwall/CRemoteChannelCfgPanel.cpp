/*
 * Lays out a frameless entry form whose values stay in its widgets. The constructor does nearly
 * all the work: three small lambdas create the named children, a grid arranges them, and
 * validators limit what can be typed as channel and port. Cancel closes the form through reject,
 * while OK leaves it open.
 */
#include "tvwall/CRemoteChannelCfgPanel.h"

#include "widgets/CFloatingPanel.h"
#include "widgets/CDialogTitle.h"
#include "ground/CSkin.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

CRemoteChannelCfgPanel::CRemoteChannelCfgPanel(QWidget* parent) : QDialog(parent)
{
    m_titlebar = FloatingPanel::makeTitle(this, QString());
    m_titlebar->setObjectName(QStringLiteral("m_titlebar"));
    m_titlebar->setColor(getSkinColor(5));

    // The labels get the dialog as parent and are found later by object name, so most need no
    // member. m_lbProtocal has one because it is hidden further down.
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto combo = [this](const char* name, const QStringList& items) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        return c;
    };
    // Qt's default Tab order follows creation, so the sequence of these lines is also the way the
    // keyboard walks through the fields.
    m_leCfgName = edit("m_leCfgName");
    // The device kinds are literals and look the same in all languages, unlike the stream types
    // below, which go through tr. In each combo box the first entry becomes current.
    m_cmbDevType = combo("m_cmbDevType", {QStringLiteral("IPC"), QStringLiteral("DVR"), QStringLiteral("HVR")});
    m_lbProtocal = label("m_lbProtocal", tr("Protocol"));
    m_cmbProtocol = combo("m_cmbProtocol", {QStringLiteral("VORRAK"), QStringLiteral("ONVIF")});
    m_leChannel = edit("m_leChannel");
    m_cmbStreamType = combo("m_cmbStreamType", {tr("Main Stream"), tr("Extern Stream")});
    m_leIp = edit("m_leIp");
    m_lePort = edit("m_lePort");
    m_leUserName = edit("m_leUserName");
    m_lePassword = edit("m_lePassword");
    // Changes just the display; text() still returns the characters as typed.
    m_lePassword->setEchoMode(QLineEdit::Password);
    // QDialog looks for QPushButtons when Enter is pressed, so these tool buttons do not become
    // its default button.
    m_btnOk = new QToolButton(this);
    m_btnOk->setObjectName(QStringLiteral("m_btnOk"));
    m_btnOk->setText(tr("Ok"));
    m_btnCancel = new QToolButton(this);
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
    m_btnCancel->setText(tr("Cancel"));

    // Has no parent yet; addLayout below passes it to the main layout, which belongs to the
    // dialog.
    auto* grid = new QGridLayout;
    grid->addWidget(label("m_lbCfgName", tr("ConfigureName")), 0, 0);
    grid->addWidget(m_leCfgName, 0, 1, 1, 3);
    grid->addWidget(label("m_lbDevType", tr("DeviceType")), 1, 0);
    grid->addWidget(m_cmbDevType, 1, 1);
    grid->addWidget(m_lbProtocal, 1, 2);
    grid->addWidget(m_cmbProtocol, 1, 3);
    grid->addWidget(label("m_lbChannel", tr("RemoteChannel")), 2, 0);
    grid->addWidget(m_leChannel, 2, 1);
    grid->addWidget(label("m_lbStream", tr("Stream")), 2, 2);
    grid->addWidget(m_cmbStreamType, 2, 3);
    grid->addWidget(label("m_lbIP", tr("IP")), 3, 0);
    grid->addWidget(m_leIp, 3, 1, 1, 3);
    grid->addWidget(label("m_lbPort", tr("Port")), 4, 0);
    grid->addWidget(m_lePort, 4, 1, 1, 3);
    grid->addWidget(label("m_lbUserName", tr("UserName")), 5, 0);
    grid->addWidget(m_leUserName, 5, 1, 1, 3);
    grid->addWidget(label("m_lbPassWord", tr("PassWord")), 6, 0);
    grid->addWidget(m_lePassword, 6, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    grid->addLayout(buttons, 7, 0, 1, 4);
    auto* layout = new QVBoxLayout(this);
    // Keeps the children one unit away from the edges, the width of the border drawn by the style
    // sheet.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_titlebar);
    layout->addLayout(grid);

    // Both parts of the pair are hidden together, which leaves the right half of row 1 empty. The
    // combo box still has its first entry selected.
    m_lbProtocal->hide();
    m_cmbProtocol->hide();
    // A line edit does not own its validator, so the dialog is given as parent. 32 is acceptable
    // and 100 cannot be typed; 0 or an empty field counts as intermediate, so it can stand in the
    // field without being acceptable input.
    m_leChannel->setValidator(new QIntValidator(1, 32, this));
    // The validator matches the pattern against the whole text, so a single character other than 0
    // to 9 is refused wherever it is typed. An empty field is again intermediate.
    m_lePort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), this));
    // Takes away the native frame, so the title widget at the top is the visible title bar.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(tr("CRemoteChannelCfgPanel"));
    setStyleSheet(QStringLiteral("QDialog{border:1px solid black;}"));
    connect(m_btnOk, &QToolButton::clicked, this, &CRemoteChannelCfgPanel::onOk);
    connect(m_btnCancel, &QToolButton::clicked, this, &CRemoteChannelCfgPanel::onCancel);
}

void CRemoteChannelCfgPanel::setConfigName(const QString& name)
{
    m_configName = name;
}

void CRemoteChannelCfgPanel::onOk() {}

void CRemoteChannelCfgPanel::onCancel()
{
    reject();
}

// The base class turns Escape into reject, so that key closes the form as Cancel does.
void CRemoteChannelCfgPanel::keyPressEvent(QKeyEvent* event)
{
    QDialog::keyPressEvent(event);
}
