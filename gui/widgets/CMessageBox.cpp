/*
 * Shows a frameless question box and turns the pressed button into a number. The static functions
 * build a box on the stack, add their buttons as custom ones and block in exec() until done() is
 * called, either by onButtonClicked with the button's result or by reject with kNoAnswer. The box
 * is placed once at construction and again in showEvent, when its contents are final. The dim
 * layer over the owner's window lives from showEvent to hideEvent. The owner and the layer are
 * held in QPointers, as either can be destroyed first.
 */
#include "widgets/CMessageBox.h"

#include "widgets/CDimLayer.h"
#include "widgets/CStyleHelper.h"
#include "widgets/CWindowPlacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// About as long as a line of a printed page.
constexpr int kReadableLineChars = 64;

// Callers pass the active window, which can be null; the box then still belongs to a window when
// one is active by the time it is made.
QWidget* OwnerFor(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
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
                                int defaultButtonNumber, int /*escapeButtonNumber*/, bool centered)
{
    // No standard buttons are used here: resultForButton would return their enum value instead of
    // a position.
    CMessageBox box(icon, title, text, QDialogButtonBox::NoButton, parent, centered);
    QList<QPushButton*> buttons;
    // An empty first text becomes a translated OK, so there is at least one button and
    // buttons.first() below is valid.
    buttons << box.addButton(button0Text.isEmpty() ? QCoreApplication::translate("QDialogButtonBox", "OK")
                                                   : button0Text,
                             QDialogButtonBox::ActionRole);
    // Empty texts are skipped and take no number: with button1Text empty and button2Text given,
    // the latter returns 1, not 2.
    for (const QString& more : {button1Text, button2Text}) {
        if (!more.isEmpty())
            buttons << box.addButton(more, QDialogButtonBox::ActionRole);
    }
    // A default number outside the list, such as -1, falls back to the first button.
    box.setDefaultButton(buttons.value(defaultButtonNumber, buttons.first()));
    return box.exec();
}

CMessageBox::CMessageBox(int icon, const QString& title, const QString& text, QDialogButtonBox::StandardButtons buttons,
                         QWidget* parent, bool centered)
    : QDialog(OwnerFor(parent), Qt::Dialog | Qt::FramelessWindowHint)
{
    // The contents come first, because setIcon and setStandardButtons work on widgets created
    // there.
    buildContents(title, text);
    setIcon(icon);
    m_buttonBox->setStandardButtons(buttons);
    if (QWidget* owner = OwnerFor(parent))
        m_centreOn = centered ? owner : owner->window();
    // The box has not been laid out yet, so its size hint stands in for its size. Buttons added
    // later change that, and showEvent places it again.
    setGeometry(CWindowPlacement::centredOn(sizeHint(), placementArea()));
}

CMessageBox::~CMessageBox()
{
    // The layer is built on the owner's window and not on this box, so it would outlive the box.
    // The pointer is null if the layer has already gone, and deleting null does nothing.
    delete m_dimLayer.data();
}

void CMessageBox::buildContents(const QString& title, const QString& text)
{
    // The panel fills the box; the skin's style sheet gives it its colours and rounded border.
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("msgbox_panel"));
    m_panel->setMinimumWidth(250);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_panel);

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
    // Standard and custom buttons both report through this one signal.
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &CMessageBox::onButtonClicked);

    auto* line = new QFrame(m_panel);
    line->setObjectName(QStringLiteral("msgbox_line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* grid = new QGridLayout(m_panel);
    grid->addWidget(m_iconLabel, 0, 0, 1, 1, Qt::AlignTop);
    grid->addWidget(m_textLabel, 0, 1, 1, 1);
    // The empty row 1 takes up spare height, which keeps the line and the buttons at the bottom.
    grid->setRowStretch(1, 100);
    grid->addWidget(line, 2, 0, 1, 2);
    grid->addWidget(m_buttonBox, 3, 0, 1, 2);

    if (!title.isEmpty() || !text.isEmpty()) {
        setWindowTitle(title);
        setText(text);
    }
    setModal(true);
}

QPushButton* CMessageBox::addButton(const QString& text, QDialogButtonBox::ButtonRole role)
{
    // Created without a parent; the button box takes ownership when it is added.
    auto* button = new QPushButton(text);
    addButton(button, role);
    return button;
}

void CMessageBox::addButton(QAbstractButton* button, QDialogButtonBox::ButtonRole role)
{
    if (!button)
        return;
    // Removing it first keeps a button from being listed twice. One that is added again moves to
    // the end and gets a new number.
    removeButton(button);
    m_buttonBox->addButton(button, role);
    m_customButtons.append(button);
}

void CMessageBox::removeButton(QAbstractButton* button)
{
    // Results are positions in this list, so later buttons move down: after the first of three is
    // removed, the former number 1 returns 0. The button is not deleted, and its ownership falls
    // to the caller.
    m_customButtons.removeAll(button);
    m_buttonBox->removeButton(button);
}

void CMessageBox::setText(const QString& text)
{
    m_textLabel->setText(text);
    const Qt::TextFormat format = m_textLabel->textFormat();
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    // A plain line longer than one reads at a glance (a list of windows, a reason with a path)
    // wraps at that width instead of stretching the box past the screen.
    const int readable = m_textLabel->fontMetrics().averageCharWidth() * kReadableLineChars;
    // The measured width is that of the widest line, so several short lines do not count as long.
    // With an average character of 7 pixels the limit is 7 * 64 = 448: a line of 600 wraps, one of
    // 300 does not.
    const bool longLine =
        !rich && m_textLabel->fontMetrics().boundingRect(QRect(), Qt::TextExpandTabs, text).width() > readable;
    m_textLabel->setWordWrap(rich || longLine);
    // A wrapping label may ask for much less width than it should have, so the limit is also set
    // as its minimum. A later short text resets it to 0.
    m_textLabel->setMinimumWidth(longLine ? readable : 0);
}

void CMessageBox::setIconPixmap(const QPixmap& pixmap)
{
    m_iconLabel->setPixmap(pixmap);
}

void CMessageBox::setIcon(int icon)
{
    QStyle::StandardPixmap standard;
    switch (icon) {
    case QMessageBox::Information:
        standard = QStyle::SP_MessageBoxInformation;
        break;
    case QMessageBox::Warning:
        standard = QStyle::SP_MessageBoxWarning;
        break;
    case QMessageBox::Critical:
        standard = QStyle::SP_MessageBoxCritical;
        break;
    case QMessageBox::Question:
        standard = QStyle::SP_MessageBoxQuestion;
        break;
    default:
        // Any other value clears the icon instead of keeping the previous one.
        setIconPixmap(QPixmap());
        return;
    }
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    setIconPixmap(style()->standardIcon(standard, nullptr, this).pixmap(size, size));
}

void CMessageBox::setDefaultButton(QPushButton* button)
{
    // Only remembered here; showEvent applies it, so it has to be set before the box is shown.
    m_defaultButton = button;
}

void CMessageBox::reject()
{
    m_clickedButton = nullptr;
    // QDialog's own reject would end with 0, which is also the number of the first button.
    done(kNoAnswer);
}

int CMessageBox::resultForButton(QAbstractButton* button) const
{
    // Standard buttons return their enum value (Ok gives 1024), custom ones their position from 0.
    const QDialogButtonBox::StandardButton standard = m_buttonBox->standardButton(button);
    if (standard != QDialogButtonBox::NoButton)
        return standard;
    return m_customButtons.indexOf(button); // -1 when it is none of ours
}

void CMessageBox::onButtonClicked(QAbstractButton* button)
{
    // Stored before done(), whose signals may lead a slot to read clickedButton().
    m_clickedButton = button;
    done(resultForButton(button));
}

QRect CMessageBox::placementArea() const
{
    if (m_centreOn) {
        // A window's frame geometry is already in screen coordinates; a child's position is
        // relative to its parent and has to be mapped.
        if (m_centreOn->isWindow())
            return m_centreOn->frameGeometry();
        return QRect(m_centreOn->mapToGlobal(QPoint(0, 0)), m_centreOn->size());
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void CMessageBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A mask does not scale with the widget, so it is made anew for each size.
    setMask(CStyleHelper::roundedMask(size(), 6));
}

void CMessageBox::showEvent(QShowEvent* event)
{
    // Placed as it is about to be mapped, with the size its contents now need, centred on the
    // window it asks for and kept on that window's screen.
    adjustSize();
    const QRect area = placementArea();
    setGeometry(CWindowPlacement::keptInside(CWindowPlacement::centredOn(size(), area),
                                             CWindowPlacement::availableAt(area.center())));
    QDialog::showEvent(event);
    // The check on m_dimLayer keeps a repeated show event from laying a second layer over the
    // first. Without an owner nothing is dimmed.
    if (m_centreOn && !m_dimLayer)
        m_dimLayer = new CDimLayer(m_centreOn->window());
    QPushButton* preferred = m_defaultButton;
    // The choice is also null when the chosen button has been deleted. With only standard buttons
    // the custom list is empty, preferred stays null and no default is forced here.
    if (!preferred)
        preferred = qobject_cast<QPushButton*>(m_customButtons.value(0));
    if (preferred) {
        preferred->setDefault(true);
        preferred->setFocus();
    }
}

void CMessageBox::hideEvent(QHideEvent* event)
{
    // Deleting the layer clears the QPointer, so the destructor finds nothing left and the next
    // show makes a new one.
    delete m_dimLayer.data();
    QDialog::hideEvent(event);
}
