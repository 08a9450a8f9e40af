#pragma once

#include <QString>

class QWidget;

namespace tsq::host {

// Renders the window as it stands and writes the picture to `path` (its format from the
// name's suffix) through a CheckedOutput: complete or not at all. Throws OutputError naming
// the file and the reason.
void SaveWindowPicture(QWidget& window, const QString& path);

}  // namespace tsq::host
