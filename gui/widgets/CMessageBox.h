// The modal question and warning box of every function window: a frameless black layer at half
// opacity that darkens the parent window, and over it a separate frameless panel with the icon,
// the text and the buttons. Callers use the static functions, which return the number of the
// pressed button in the order the buttons were given (0 for the first).
//
// Escape, closing the layer or closing the panel end the box with -1: a confirmation's first
// button is "Yes", so an answer of 0 must only ever come from that button.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QList>

class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;

class CMessageBox : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kNoAnswer = -1;

    // `parent` null: the layer covers the primary screen (callers pass the active window, which
    // can be null). The two button numbers are accepted for the callers' sake and not used.
    static int warning(QWidget* parent, const QString& title, const QString& text,
                       const QString& button0Text = QString(), const QString& button1Text = QString(),
                       const QString& button2Text = QString(), int defaultButtonNumber = 0,
                       int escapeButtonNumber = -1, bool centered = false);
    static int question(QWidget* parent, const QString& title, const QString& text,
                        const QString& button0Text = QString(), const QString& button1Text = QString(),
                        const QString& button2Text = QString(), int defaultButtonNumber = 0,
                        int escapeButtonNumber = -1, bool centered = false);
    static int showMessageBox(QWidget* parent, int icon, const QString& title, const QString& text,
                              const QString& button0Text, const QString& button1Text, const QString& button2Text,
                              int defaultButtonNumber, int escapeButtonNumber, bool centered);

    CMessageBox(int icon, const QString& title, const QString& text, QDialogButtonBox::StandardButtons buttons,
                QWidget* parent, bool centered = false);
    ~CMessageBox() override;

    QPushButton* addButton(const QString& text, QDialogButtonBox::ButtonRole role);
    void addButton(QAbstractButton* button, QDialogButtonBox::ButtonRole role);
    void removeButton(QAbstractButton* button);
    void setText(const QString& text);
    void setIconPixmap(const QPixmap& pixmap);
    void setIcon(int icon);
    QAbstractButton* clickedButton() const { return m_clickedButton; }
    QFrame* panel() const { return m_panel; }

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void onButtonClicked(QAbstractButton* button);

private:
    void buildContents(const QString& title, const QString& text);
    int resultForButton(QAbstractButton* button) const;
    void centrePanel();

    QFrame* m_panel = nullptr;
    QLabel* m_textLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QList<QAbstractButton*> m_customButtons;
    QAbstractButton* m_clickedButton = nullptr;
};
