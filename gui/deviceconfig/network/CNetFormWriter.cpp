/*
 * Collects the edits of a page on a private copy of its block and copies them back in one step.
 * Each writing method first asks the guard whether the widget's value differs from the one loaded,
 * and converts and stages it only then. Problems are recorded rather than reported at once, so a
 * page can call all its writers in a row and check just the result of commit. The guard learns the
 * new values only after the block has them.
 */
#include "CNetFormWriter.h"

#include "NetForm.h"
#include "NetPageForm.h"
#include "NetRules.h"
#include "deviceconfig/framework/CFieldGuard.h"
#include "widgets/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <cstring>

// The block is copied here, so it must already be loaded. The guard is held by reference and has
// to outlive the writer. The prefix keeps keys apart when widgets with equal object names share a
// guard.
CNetFormWriter::CNetFormWriter(CFieldGuard& guard, const char* block, int size, const QString& prefix)
    : m_guard(guard), m_staged(block, size), m_prefix(prefix)
{
}

bool CNetFormWriter::changed(const QString& key, const QVariant& now)
{
    if (!m_guard.differs(m_prefix + key, now))
        return false;
    // Only noted for now. A field that is refused afterwards is also in this list, which does no
    // harm because a refused commit never reads it.
    m_taken.insert(m_prefix + key, now);
    return true;
}

void CNetFormWriter::flag(int at, const QCheckBox* box)
{
    if (changed(box->objectName(), box->isChecked()))
        staged().setFlag(at, box->isChecked());
}

// For switches the device keeps as a 32-bit integer; all four bytes are written as 1 or 0.
void CNetFormWriter::flag32(int at, const QCheckBox* box)
{
    if (changed(box->objectName(), box->isChecked()))
        staged().setInt32(at, box->isChecked() ? 1 : 0);
}

void CNetFormWriter::number(int at, const QLineEdit* edit)
{
    if (changed(edit->objectName(), edit->text()))
        staged().setInt32(at, edit->text().trimmed().toInt());
}

void CNetFormWriter::index(int at, const QComboBox* combo)
{
    // The index is tested first, so -1 is neither staged nor noted as a value the block holds.
    if (combo->currentIndex() >= 0 && changed(combo->objectName(), combo->currentIndex()))
        staged().setInt32(at, combo->currentIndex());
}

void CNetFormWriter::text(int at, int width, const QLineEdit* edit, const QString& name, Fit fit)
{
    if (changed(edit->objectName(), edit->text()))
        putText(at, width, edit->text(), name, fit);
}

void CNetFormWriter::textValue(int at, int width, const QString& value, const QString& key, const QString& name,
                               Fit fit)
{
    if (changed(key, value))
        putText(at, width, value, name, fit);
}

void CNetFormWriter::putText(int at, int width, const QString& value, const QString& name, Fit fit)
{
    // Checked before staging, so a text that is too long is refused and not cut.
    if (!fits(value, width, fit)) {
        refuse(tooLong(name));
        return;
    }
    staged().setTextIfFits(at, width, value, fit == Terminated);
}

void CNetFormWriter::ipv4(int at, const QLineEdit* edit, const QString& name)
{
    if (!changed(edit->objectName(), edit->text()))
        return;
    uint32_t address = 0;
    if (!netform::parseIpv4(edit->text(), address)) {
        refuse(invalidAddress(name));
        return;
    }
    // The four bytes are stored exactly as parseIpv4 left them in memory, with no swap.
    staged().setBytes(at, QByteArray(reinterpret_cast<const char*>(&address), 4));
}

void CNetFormWriter::ipv4Text(int at, int width, const QLineEdit* edit, const QString& name)
{
    if (!changed(edit->objectName(), edit->text()))
        return;
    uint32_t address = 0;
    if (!netform::parseIpv4(edit->text(), address)) {
        refuse(invalidAddress(name));
        return;
    }
    // The text is built again from the parsed number, so the block gets the standard dotted form
    // and not the way the user typed it.
    putText(at, width,
            netform::emptyAddress(edit->text()) ? QString()
                                                : netform::ipv4Text(reinterpret_cast<const char*>(&address)),
            name, Terminated);
}

void CNetFormWriter::refuse(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
}

bool CNetFormWriter::commit(char* block)
{
    if (refused()) {
        FancyMessageBox::showMessage(m_error);
        return false;
    }
    // The whole staged copy is written, so the target must be at least as large as the size given
    // to the constructor.
    std::memcpy(block, m_staged.constData(), static_cast<size_t>(m_staged.size()));
    for (auto it = m_taken.constBegin(); it != m_taken.constEnd(); ++it)
        m_guard.remember(it.key(), it.value());
    return true;
}

bool CNetFormWriter::fits(const QString& text, int width, Fit fit)
{
    return CBlockFields::textFits(text, width, fit == Terminated);
}

QString CNetFormWriter::tooLong(const QString& name)
{
    return tr("%1 is too long").arg(name);
}

QString CNetFormWriter::invalidAddress(const QString& name)
{
    return tr("%1 is not a valid address").arg(name);
}
