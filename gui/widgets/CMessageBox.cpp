#include "widgets/CMessageBox.h"

#include "shell/CSkin.h"
#include "widgets/CStyleHelper.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

// The area the layer darkens, in screen coordinates: the parent's, else the primary screen's.
QRect CoveredArea(const QWidget* parent)
{
    if (parent)
        return QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace

int CMessageBox::warning(QWidget* parent, const QString& title, const QString& text, const QString& button0Text,
                         const QString& button1Text, const QString& button2Text, int defaultButtonNumber,
                         int escapeButtonNumber, bool centered)
{
    return showMessageBox(parent, QMessageBox::Warning, title, text, button0Text, button1Text, button2Text,
                          defaultButtonNumber, escapeButtonNumber, centered);
}

int CMessageBox::question(QWidget* parent, const QString& title, const QString& text, const QString& button0Text,
                          const QString& button1Text, const QString& button2Text, int defaultButtonNumber,
                          int escapeButtonNumber, bool centered)
{
    return showMessageBox(parent, QMessageBox::Question, title, text, button0Text, button1Text, button2Text,
                          defaultButtonNumber, escapeButtonNumber, centered);
}

int CMessageBox::showMessageBox(QWidget* parent, int icon, const QString& title, const QString& text,
                                const QString& button0Text, const QString& button1Text, const QString& button2Text,
                                int /*defaultButtonNumber*/, int /*escapeButtonNumber*/, bool centered)
{
    CMessageBox box(icon, title, text, QDialogButtonBox::NoButton, parent, centered);
    box.addButton(button0Text.isEmpty() ? QCoreApplication::translate("QDialogButtonBox", "OK") : button0Text,
                  QDialogButtonBox::ActionRole);
    for (const QString& more : {button1Text, button2Text}) {
        if (!more.isEmpty())
            box.addButton(more, QDialogButtonBox::ActionRole);
    }
    return box.exec();
}

CMessageBox::CMessageBox(int icon, const QString& title, const QString& text,
                         QDialogButtonBox::StandardButtons buttons, QWidget* parent, bool centered)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    buildContents(title, text);
    setIcon(icon);
    const QRect area = CoveredArea(parent);
    if (centered) {
        setGeometry(m_panel->geometry());
        move(area.x() + (area.width() - m_panel->width()) / 2, area.y() + (area.height() - m_panel->height()) / 2);
    } else {
        setGeometry(area);
    }
    m_buttonBox->setStandardButtons(buttons);
}

CMessageBox::~CMessageBox() = default;

void CMessageBox::buildContents(const QString& title, const QString& text)
{
    m_panel = new QFrame(this, Qt::Window | Qt::FramelessWindowHint);
    m_panel->setObjectName(QStringLiteral("msgbox_panel"));
    m_panel->installEventFilter(this);
    m_panel->setMinimumWidth(250);
    // The panel is light whatever the skin's window colours are, so its text colour is its own.
    const CSkin& skin = CSkin::global();
    // The skin's window background would paint its labels and buttons' box dark on the light panel.
    m_panel->setStyleSheet(QStringLiteral("QLabel, QDialogButtonBox { color: %1; background: transparent; }")
                               .arg(skin.namedColor(QStringLiteral("#MessageBoxText"), QColor(0x20, 0x20, 0x20))
                                        .name()));

    m_textLabel = new QLabel(m_panel);
    m_textLabel->setObjectName(QStringLiteral("qt_msgbox_label"));
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_textLabel->setOpenExternalLinks(true);
    m_textLabel->setContentsMargins(2, 0, 30, 0);
    m_textLabel->setIndent(9);

    m_iconLabel = new QLabel(m_panel);
    m_iconLabel->setObjectName(QStringLiteral("msgboxex_icon_label"));
    m_iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_buttonBox = new QDialogButtonBox(m_panel);
    m_buttonBox->setObjectName(QStringLiteral("msgbox_buttonbox"));
    m_buttonBox->setCenterButtons(true);
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &CMessageBox::onButtonClicked);

    auto* line = new QFrame(m_panel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* grid = new QGridLayout(m_panel);
    grid->addWidget(m_iconLabel, 0, 0, 1, 1, Qt::AlignTop);
    grid->addWidget(m_textLabel, 0, 1, 1, 1);
    grid->setRowStretch(1, 100);
    grid->addWidget(line, 2, 0, 1, 2);
    grid->addWidget(m_buttonBox, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetNoConstraint);

    if (!title.isEmpty() || !text.isEmpty()) {
        setWindowTitle(title);
        setText(text);
    }
    setModal(true);
    setWindowOpacity(0.5);
}

QPushButton* CMessageBox::addButton(const QString& text, QDialogButtonBox::ButtonRole role)
{
    auto* button = new QPushButton(text);
    addButton(button, role);
    return button;
}

void CMessageBox::addButton(QAbstractButton* button, QDialogButtonBox::ButtonRole role)
{
    if (!button)
        return;
    removeButton(button);
    m_buttonBox->addButton(button, role);
    m_customButtons.append(button);
}

void CMessageBox::removeButton(QAbstractButton* button)
{
    m_customButtons.removeAll(button);
    m_buttonBox->removeButton(button);
}

void CMessageBox::setText(const QString& text)
{
    m_textLabel->setText(text);
    const Qt::TextFormat format = m_textLabel->textFormat();
    m_textLabel->setWordWrap(format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)));
}

void CMessageBox::setIconPixmap(const QPixmap& pixmap)
{
    m_iconLabel->setPixmap(pixmap);
}

void CMessageBox::setIcon(int icon)
{
    QStyle::StandardPixmap standard;
    switch (icon) {
    case QMessageBox::Information: standard = QStyle::SP_MessageBoxInformation; break;
    case QMessageBox::Warning: standard = QStyle::SP_MessageBoxWarning; break;
    case QMessageBox::Critical: standard = QStyle::SP_MessageBoxCritical; break;
    case QMessageBox::Question: standard = QStyle::SP_MessageBoxQuestion; break;
    default: setIconPixmap(QPixmap()); return;
    }
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    setIconPixmap(style()->standardIcon(standard, nullptr, this).pixmap(size, size));
}

void CMessageBox::reject()
{
    m_panel->hide();
    m_clickedButton = nullptr;
    done(kNoAnswer);
}

int CMessageBox::resultForButton(QAbstractButton* button) const
{
    const QDialogButtonBox::StandardButton standard = m_buttonBox->standardButton(button);
    if (standard != QDialogButtonBox::NoButton)
        return standard;
    return m_customButtons.indexOf(button); // -1 when it is none of ours
}

void CMessageBox::onButtonClicked(QAbstractButton* button)
{
    m_panel->hide();
    m_clickedButton = button;
    done(resultForButton(button));
}

void CMessageBox::centrePanel()
{
    m_panel->move(x() + (width() - m_panel->width()) / 2, y() + (height() - m_panel->height()) / 2);
}

bool CMessageBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel) {
        switch (event->type()) {
        case QEvent::Paint: {
            QPainter painter(m_panel);
            painter.setBrush(CSkin::global().namedColor(QStringLiteral("#MessageBoxBack"), QColor(0xF4, 0xF4, 0xF4)));
            painter.drawRoundedRect(m_panel->rect().adjusted(0, 0, -1, -1), 5, 5);
            break;
        }
        case QEvent::Resize: {
            m_panel->setMask(CStyleHelper::roundedMask(m_panel->size(), 6));
            break;
        }
        case QEvent::KeyPress:
            // The panel is a window of its own, so Escape never reaches the dialog by itself.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                reject();
                return true;
            }
            break;
        case QEvent::Close:
            // Closing the panel (a window manager's close) is no answer either.
            if (isVisible()) {
                event->ignore();
                reject();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CMessageBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void CMessageBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    centrePanel();
}

void CMessageBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_panel->show();
    m_panel->adjustSize();
    centrePanel();
    m_panel->raise();
    m_panel->activateWindow();
    if (!m_customButtons.isEmpty())
        m_customButtons.first()->setFocus();
}
