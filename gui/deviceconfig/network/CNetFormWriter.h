// Stages a page's save on a copy of its block: each field is written only when its widget shows
// something else than the load left there (CFieldGuard), so an unedited save returns the block
// byte for byte; a text that does not fit its field or a half-typed address is refused naming
// the field, and then nothing of the save reaches the block.
//
//   CNetFormWriter writer(m_guard, block(), blockSize());
//   writer.flag(0, m_enable);
//   writer.text(8, 64, m_name, tr("Server Name"));
//   if (!writer.commit(block())) return;   // the refusal is shown as a toast
//   CConfigPageBase::onSaveConfig();
#pragma once

#include "deviceconfig/framework/CBlockFields.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QVariant>
#include <QString>

class CFieldGuard;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CNetFormWriter
{
    Q_DECLARE_TR_FUNCTIONS(CNetFormWriter)
public:
    // Terminated: the text and its terminator must fit. MayFill: the device reads the field by
    // its width, so a text may fill it; a shorter one is terminated.
    enum Fit { Terminated, MayFill };

    CNetFormWriter(CFieldGuard& guard, const char* block, int size, const QString& prefix = QString());

    // The widget's key is its object name after the prefix.
    void flag(int at, const QCheckBox* box);
    void flag32(int at, const QCheckBox* box);
    // Decimal text; text that is not a number gives 0.
    void number(int at, const QLineEdit* edit);
    // The current index; none current keeps the stored value.
    void index(int at, const QComboBox* combo);
    void text(int at, int width, const QLineEdit* edit, const QString& name, Fit fit = Terminated);
    // A text no line edit holds (a combo's current text): written when it differs from `shown`.
    void textValue(int at, int width, const QString& value, const QString& key, const QString& name,
                   Fit fit = Terminated);
    void ipv4(int at, const QLineEdit* edit, const QString& name);
    // An address kept as dotted text: an empty masked field is an empty text, never "...".
    void ipv4Text(int at, int width, const QLineEdit* edit, const QString& name);

    // Marks the save refused with `message` (the first refusal is the one shown).
    void refuse(const QString& message);
    bool refused() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    CBlockFields staged() { return CBlockFields(m_staged); }

    // Copies the staged block into `block` and tells the guard what its fields now hold; a
    // refused save shows its refusal instead and leaves the block and the guard as they were.
    bool commit(char* block);

    // True when the UTF-8 form of `text` fits `width` bytes under `fit`.
    static bool fits(const QString& text, int width, Fit fit);
    // The refusal of a text too long for its field.
    static QString tooLong(const QString& name);
    // The refusal of an address that is not one.
    static QString invalidAddress(const QString& name);

private:
    // True when the field differs from the block; the value is then taken at commit.
    bool changed(const QString& key, const QVariant& now);
    void putText(int at, int width, const QString& value, const QString& name, Fit fit);

    CFieldGuard& m_guard;
    QHash<QString, QVariant> m_taken;
    QByteArray m_staged;
    QString m_prefix;
    QString m_error;
};
