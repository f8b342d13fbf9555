/*
 * Lets gtest print QString and QByteArray values as quoted std::string text in failure messages.
 */
#include "QtPrinters.h"

#include <gtest/gtest-printers.h>
#include <QByteArray>
#include <QString>
#include <string>

void PrintTo(const QString& s, std::ostream* os) { *os << ::testing::PrintToString(s.toStdString()); }
void PrintTo(const QByteArray& b, std::ostream* os) { *os << ::testing::PrintToString(b.toStdString()); }
