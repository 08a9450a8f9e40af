#pragma once

#include <QString>

namespace tsq {

// The rights subsystem of the stock query and the functions and rights it checks.
namespace rights {
inline constexpr int kSubsystem = 1099;
inline constexpr int kStockQuery = 15;
inline constexpr int kAvailQuery = 16;
inline constexpr int kQuery = 0x200000;
inline constexpr int kExport = 16;
inline constexpr int kRecalculate = 4096;
inline constexpr int kPrint = 32768;
// The function whose query right opens the stock query (query type 1) or the available-stock
// query (2).
inline constexpr int QueryFunction(int queryType) {
  return queryType == 1 ? kStockQuery : kAvailQuery;
}
}  // namespace rights

// "没有权限,请与系统管理员联系", the refusal CheckRight shows.
QString NoRightText();

// Asks the rights object (one per process, made on first need) whether the current user
// holds the right; on "no" (or any failure) tells the user "没有权限,请与系统管理员联系"
// and answers false.
bool CheckRight(int subsystem, int function, int right);
// Whether the current user holds the right, asked of a rights object made for the question;
// false on any failure. Tells the user nothing: for callers that report a refusal their own way.
bool HoldsRight(int subsystem, int function, int right);
// Shows the message through the assistant component.
void ShowNoRight(const QString& message);
// Drops the process's rights object so that the next check makes a new one (a new login).
void ResetRightsObject();

}  // namespace tsq
