#pragma once

#include "image/param_text.h"

#include <QHash>
#include <QString>
#include <QStringList>

// What the chip's description tables allow for each parameter, over every DRAM type: a value
// must satisfy each merged row that names its parameter.
class ValueRules {
public:
    // The rules for the named parameters, from the chip's description table and the generic
    // one; throws ExitError when either is missing or unusable.
    static ValueRules for_chip(const QString& chip, const QStringList& names);

    // Why NAME=VALUE may not be stored in a set that holds `current`, or empty when it may.
    // An options row takes only its allowed values, a fixed row no other value, a range row a
    // whole number within its bounds; a value no row describes is free.
    QString refusal(const QString& name, const QString& value, const ParamText& current) const;

private:
    QHash<QString, QStringList> effective_values_;
};
