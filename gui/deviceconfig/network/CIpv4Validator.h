// An IPv4 field's validator: four dot-separated decimal octets, each 0 to 255. It works with the
// field's mask "000.000.000.000", so octets may still be blank while the operator types; only a
// complete address is acceptable.
#pragma once

#include <QValidator>

class CIpv4Validator : public QValidator
{
    Q_OBJECT
public:
    explicit CIpv4Validator(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
};
