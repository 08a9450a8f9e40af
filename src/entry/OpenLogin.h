#pragma once

#include <QString>

namespace tsq {

// Makes `databasePath` with user `userId` this process's login, as a host does before it
// creates the component: the shared PropsString and the application connection. Throws
// DbError naming the cause when the file is missing or the user is unknown there.
void OpenLoginOnDatabase(const QString& databasePath, const QString& userId);

}  // namespace tsq
