#pragma once

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace tsq::test {

// Expected batches are written line by line; the batch joins lines with CR LF and has no
// break after its last line.
inline QString Crlf(std::initializer_list<const char*> lines) {
  QStringList parts;
  for (const char* l : lines) parts << QString::fromUtf8(l);
  return parts.join(QStringLiteral("\r\n"));
}

// Whole-text equality, reported at the first line that differs so a failure is readable.
inline ::testing::AssertionResult SameBatch(const QString& expected, const QString& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  const QStringList e = expected.split(QStringLiteral("\r\n"));
  const QStringList a = actual.split(QStringLiteral("\r\n"));
  for (int i = 0; i < std::max(e.size(), a.size()); ++i) {
    const QString el = i < e.size() ? e[i] : QStringLiteral("<none>");
    const QString al = i < a.size() ? a[i] : QStringLiteral("<none>");
    if (el != al)
      return ::testing::AssertionFailure()
             << "line " << (i + 1) << " differs\n expected: [" << el.toStdString()
             << "]\n   actual: [" << al.toStdString() << "]";
  }
  return ::testing::AssertionFailure() << "texts differ in line breaks (a bare CR or LF)";
}

}  // namespace tsq::test
