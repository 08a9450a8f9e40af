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
}  // namespace rights

// Asks the rights object (one per process, made on first need) whether the current user
// holds the right; on "no" (or any failure) tells the user "没有权限,请与系统管理员联系"
// and answers false.
bool CheckRight(int subsystem, int function, int right);
// Shows the message through the assistant component.
void ShowNoRight(const QString& message);
// Drops the process's rights object so that the next check makes a new one (a new login).
void ResetRightsObject();

}  // namespace tsq
