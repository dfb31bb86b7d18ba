// Writes the program's handbook as HTML pages, one folder per language
// (en/, de/), so that it can be read without the program.  The pages are the
// ones the built-in help viewer shows; links between them point at the
// written files.  Usage: elvano_handbook_export OUTPUT_DIR
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <cstdio>

#include "resources/core/helptexts.h"

namespace {

bool writePage(const QString& path, const QString& lang, const QString& html)
{
    // Titles come from the page's first heading.
    const QRegularExpression heading(QStringLiteral("<h1>(.*?)</h1>"));
    const QRegularExpressionMatch m = heading.match(html);
    QString body = html;
    body.replace(QRegularExpression(QStringLiteral("href=\"([a-z0-9_]+)\"")), QStringLiteral("href=\"\\1.html\""));
    const QString page = QStringLiteral(
                             "<!DOCTYPE html>\n<html lang=\"%1\">\n<head><meta charset=\"utf-8\">"
                             "<title>%2</title></head>\n<body>\n%3\n</body>\n</html>\n")
                             .arg(lang, m.hasMatch() ? m.captured(1) : QStringLiteral("ELVANO"), body);
    const QString temporary = path + QStringLiteral(".tmp");
    QFile f(temporary);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = page.toUtf8();
    const bool written = f.write(bytes) == bytes.size();
    f.close();
    QFile::remove(path);
    return written && QFile::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: elvano_handbook_export OUTPUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const struct {
        const char* folder;
        int offset;
    } languages[] = {{"en", 0}, {"de", 100}};
    for (const auto& l : languages) {
        const QString dir = QDir(out).filePath(QString::fromLatin1(l.folder));
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "elvano_handbook_export: cannot create %s\n", qPrintable(dir));
            return 1;
        }
        for (const auto& [topic, html] : elvano::resources::handbookPages(l.offset)) {
            const QString path = QDir(dir).filePath(topic + QStringLiteral(".html"));
            if (!writePage(path, QString::fromLatin1(l.folder), html)) {
                std::fprintf(stderr, "elvano_handbook_export: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
