// The modal question and warning box of every function window: a small frameless dialog with the
// icon, the text and the buttons, owned by the window it asks for (its transient parent, so the
// window manager keeps it above that window) and centred on it, while that window is darkened by
// a layer painted inside it. Nothing of it depends on window opacity or a compositor. Callers use
// the static functions, which return the number of the pressed button in the order the buttons
// were given (0 for the first).
//
// Return presses the default button (the first, unless the caller names another); Escape or
// closing the box end it with -1: a confirmation's first button is "Yes", so an answer of 0 must
// only ever come from that button.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QList>
#include <QPointer>

class CDimLayer;
class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;

class CMessageBox : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kNoAnswer = -1;

    // `parent` null: the box belongs to the active window, or, without one, stands centred on the
    // primary screen. The escape button number is accepted for the callers' sake and not used.
    static int warning(QWidget* parent, const QString& title, const QString& text,
                       const QString& button0Text = QString(), const QString& button1Text = QString(),
                       const QString& button2Text = QString(), int defaultButtonNumber = 0, int escapeButtonNumber = -1,
                       bool centered = false);
    static int question(QWidget* parent, const QString& title, const QString& text,
                        const QString& button0Text = QString(), const QString& button1Text = QString(),
                        const QString& button2Text = QString(), int defaultButtonNumber = 0,
                        int escapeButtonNumber = -1, bool centered = false);
    static int showMessageBox(QWidget* parent, int icon, const QString& title, const QString& text,
                              const QString& button0Text, const QString& button1Text, const QString& button2Text,
                              int defaultButtonNumber, int escapeButtonNumber, bool centered);

    // `centered` true: the box is centred on `parent` itself; false: on `parent`'s window.
    CMessageBox(int icon, const QString& title, const QString& text, QDialogButtonBox::StandardButtons buttons,
                QWidget* parent, bool centered = false);
    ~CMessageBox() override;

    QPushButton* addButton(const QString& text, QDialogButtonBox::ButtonRole role);
    void addButton(QAbstractButton* button, QDialogButtonBox::ButtonRole role);
    void removeButton(QAbstractButton* button);
    void setText(const QString& text);
    void setIconPixmap(const QPixmap& pixmap);
    void setIcon(int icon);
    // The button Return presses (and that has the focus when the box opens); null: the first.
    void setDefaultButton(QPushButton* button);
    QAbstractButton* clickedButton() const { return m_clickedButton; }
    // The panel with the icon, the text and the buttons (the skin's style sheet colours it).
    QFrame* panel() const { return m_panel; }

public slots:
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void onButtonClicked(QAbstractButton* button);

private:
    void buildContents(const QString& title, const QString& text);
    int resultForButton(QAbstractButton* button) const;
    // The screen rectangle the box is centred on.
    QRect placementArea() const;

    QFrame* m_panel = nullptr;
    QLabel* m_textLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QList<QAbstractButton*> m_customButtons;
    QAbstractButton* m_clickedButton = nullptr;
    QPointer<QPushButton> m_defaultButton;
    QPointer<QWidget> m_centreOn; // the widget the box stands on; null: the primary screen
    QPointer<CDimLayer> m_dimLayer;
};
