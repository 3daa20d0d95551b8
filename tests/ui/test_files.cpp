/*
 * Writes raw bytes to a named file in a test's temporary folder and returns the path, or an empty
 * string when the file cannot be opened or written.
 */
#include "tests/ui/test_files.h"

#include <QFile>

#include "tests/support/temp_dir.h"

namespace fotorake
{

QString WriteTestFile(const TempDir& dir, const char* name, const std::string& bytes)
{
    const QString path = QString::fromStdString((dir / name).string());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0)
        return {};
    return path;
}

} // namespace fotorake
