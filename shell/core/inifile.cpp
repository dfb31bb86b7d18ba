/*
 * Finds, reads and writes the small file that keeps the menu language; reading and writing both go
 * through iniPath, so they agree on the file whatever its letter case.
 */
#include "shell/core/inifile.h"

#include <QDir>
#include <QFile>
#include <string>

#include "files/core/fileio.h"

namespace elvano::shell {

QString iniPath(const QString& dir)
{
    const QDir d(dir);
    // The exact spelling wins where a case-sensitive file system holds several; the scan below
    // only runs without it.
    const QStringList found = d.entryList({QStringLiteral("ELVANO.INI")}, QDir::Files | QDir::CaseSensitive);
    if (!found.isEmpty()) return d.filePath(found.first());
    for (const QString& name : d.entryList(QDir::Files))
        if (name.compare(QLatin1String("ELVANO.INI"), Qt::CaseInsensitive) == 0) return d.filePath(name);
    return d.filePath(QStringLiteral("ELVANO.INI"));
}

int readLanguageOffset(const QString& dir)
{
    QFile f(iniPath(dir));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    f.readLine();  // "[Language]"
    // A missing second line reads as empty, which toInt refuses, so the result is 0.
    const QByteArray line = f.readLine().trimmed();
    bool ok = false;
    const int offset = line.toInt(&ok);
    return ok && offset == 100 ? 100 : 0;
}

bool writeLanguageOffset(const QString& dir, int offset)
{
    const std::string text = "[Language]\r\n" + std::to_string(offset == 100 ? 100 : 0) + "\r\n";
    try {
        files::writeFileAtomically(QFile::encodeName(iniPath(dir)).toStdString(), text);
        return true;
    } catch (const files::FileError&) {
        return false;
    }
}

}  // namespace elvano::shell
