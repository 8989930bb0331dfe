#pragma once
// One key of an INI settings file with its type and default, declared once (ConfigKeys.h) and
// read and written only through that declaration, so no caller spells a key or a default of
// its own. T is int, bool, QString or QStringList; a text default is a C string, so that a
// declaration is a compile-time constant.

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

// The default of a list setting: the empty list.
struct CEmptyList {
};

namespace SettingDetail {
inline int Value(int v)
{
    return v;
}
inline bool Value(bool v)
{
    return v;
}
inline QString Value(const char* v)
{
    return QString::fromUtf8(v);
}
inline QStringList Value(CEmptyList)
{
    return {};
}
} // namespace SettingDetail

template <typename T, typename D = T>
struct CSetting {
    const char* key; // "Section/Name"
    D fallback;

    QString Key() const { return QString::fromLatin1(key); }
    T DefaultValue() const { return SettingDetail::Value(fallback); }

    // The stored value converted to T as QVariant converts (text that is no number reads as 0),
    // or the default when the key is absent.
    T Read(const QSettings& settings) const
    {
        const QVariant stored = settings.value(Key());
        return stored.isValid() ? stored.value<T>() : DefaultValue();
    }
    void Write(QSettings& settings, const T& value) const { settings.setValue(Key(), value); }
};

using CIntSetting = CSetting<int>;
using CBoolSetting = CSetting<bool>;
using CTextSetting = CSetting<QString, const char*>;
using CTextListSetting = CSetting<QStringList, CEmptyList>;
