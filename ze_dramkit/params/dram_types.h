#pragma once

#include <QString>
#include <QStringList>

// The DRAM type names of the description tables' type column, in the window's button order.
inline const QStringList kDramTypes = {
    QStringLiteral("COMMON"),  QStringLiteral("LPDDR5"), QStringLiteral("LPDDR4"),
    QStringLiteral("LPDDR4X"), QStringLiteral("LPDDR3"), QStringLiteral("LPDDR2"),
    QStringLiteral("DDR4"),    QStringLiteral("DDR3"),   QStringLiteral("DDR2")};

// Every row of the generic description table that has a name, whatever its type.
inline const QString kAllDramTypes = QStringLiteral("DRAM_TYPE_ALL");
