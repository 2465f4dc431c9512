#pragma once
// Transaction types as many as pref.dat holds: short names ("T0", "T1", ...) for as long as
// the list, a comma after each type, stays within what a start reads of pref.dat (1 MiB and
// 64 KiB), about 150,000 of them.
#include <QStringList>

namespace qb::test {

inline QStringList full_type_list() {
    QStringList types;
    for (qsizetype size = 0;;) {
        const QString type = QStringLiteral("T%1").arg(types.size());
        size += type.size() + 1;
        if (size > (1 << 20) + (64 << 10)) return types;
        types.append(type);
    }
}

} // namespace qb::test
