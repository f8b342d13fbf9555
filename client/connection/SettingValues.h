#pragma once
#include <QString>
#include <QStringList>
#include <optional>

#include "SettingKeys.h"
#include "StartupRules.h"

// How a remembered text is judged. A text never stored reads "None"
// (kNotStored, SettingKeys.h); which texts count as not set besides depends
// on the value, so three judgements are in use:
// stored at all,
inline bool IsStored(const QString& v) { return v != QLatin1String(kNotStored); }
// stored and not empty (blanks are a value),
inline bool HasText(const QString& v) { return IsStored(v) && !v.isEmpty(); }
// stored and more than blanks.
inline bool HasValue(const QString& v) { return IsStored(v) && !v.trimmed().isEmpty(); }

// The sign-on's user and password have a "not set" of their own, "-None": what
// they read when never stored (Services::getKept), and what the password is
// stored as when it is not to be kept. A user stored as "None" is a user of
// that name.
inline constexpr char kNotKept[] = "-None";
inline bool IsKept(const QString& v) { return v != QLatin1String(kNotKept); }

// A truth value as it is remembered and written to settings files.
inline QString BoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// A check box's state as it is remembered: 0, 1 or 2 (greyed).
inline int CheckStateNumber(Qt::CheckState s) { return s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0; }
// A check box's remembered state: 0, 1 or 2 (greyed); any other number none.
inline std::optional<Qt::CheckState> CheckStateOf(const std::optional<int>& n) {
    if (!n || *n < 0 || *n > 2) return std::nullopt;
    return *n == 0 ? Qt::Unchecked : *n == 1 ? Qt::Checked : Qt::PartiallyChecked;
}
// Ticked (1) or not (0, 2); any other number none.
inline std::optional<bool> TickedOf(const std::optional<int>& n) {
    const auto s = CheckStateOf(n);
    return s ? std::optional<bool>(*s == Qt::Checked) : std::nullopt;
}
