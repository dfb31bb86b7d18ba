/*
 * Turns a curve into text, one line per point, and puts it on disk through QSaveFile.
 * writeAsciiExport builds the complete text before a file is opened, so a refused count leaves the
 * disk untouched. QSaveFile collects the bytes in a temporary file and replaces the target only on
 * commit, so a failure before that keeps the old file.
 */
#include "asciiexport.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include "scitext.h"

namespace chart {

const char* const ExportDialogTitle = "ASCII Datei exportieren";
const char* const ExportFilterName = "Export Files";
const char* const ExportFilterPattern = "*.*";

std::string asciiExportText(const Real* x, const Real* y, int n)
{
    if (n < 0 || n > MessCapacity)
        throw ExportError("The curve holds " + std::to_string(n) + " points; an export takes 0 to " +
                          std::to_string(MessCapacity) + ".");
    std::string text;
    // 49 bytes per point: two numbers of 23 characters, one blank and CR LF.
    text.reserve(static_cast<std::size_t>(n) * 49);
    for (int i = 0; i < n; ++i) {
        text += svx::formatSci(x[i]);
        text += ' ';
        text += svx::formatSci(y[i]);
        text += "\r\n";
    }
    return text;
}

void writeFileReplacing(const std::string& path, const std::string& text)
{
    const QString name = QString::fromStdString(path);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError("The file " + path + " could not be created: " + file.errorString().toStdString());
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        // The reason is copied first, so the message reports the failed write whatever
        // cancelWriting does to the file's state.
        const std::string why = file.errorString().toStdString();
        file.cancelWriting();
        throw ExportError("The file " + path + " could not be written: " + why);
    }
    if (!file.commit())
        throw ExportError("The file " + path + " could not be written: " + file.errorString().toStdString());
}

void writeAsciiExport(const std::string& path, const Real* x, const Real* y, int n)
{
    writeFileReplacing(path, asciiExportText(x, y, n));
}

}  // namespace chart
