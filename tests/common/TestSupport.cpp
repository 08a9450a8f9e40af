/*
 * Gives each test its own temporary folder, which goes away with the object.
 */
#include "common/TestSupport.h"

namespace tsq::test {

ScratchDir::ScratchDir() : dir_(QDir::tempPath() + "/tsq-test-XXXXXX") {}

QString ScratchDir::path(const QString& name) const { return dir_.filePath(name); }

}  // namespace tsq::test
