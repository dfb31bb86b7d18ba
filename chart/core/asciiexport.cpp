/*
 * Formats a curve as text and hands it to the shared atomic file writer. The text is finished
 * before the writer is called, so a bad count is reported without touching the target. Failures of
 * the file layer are translated to ExportError here, so callers of the export deal with one error
 * type.
 */
#include "chart/core/asciiexport.h"

#include <QFile>
#include <QString>

#include "files/core/fileio.h"
#include "types/scitext.h"

namespace elvano::chart {

const char* const ExportDialogTitle = "ASCII Datei exportieren";
const char* const ExportFilterName = "Export Files";
const char* const ExportFilterPattern = "*.*";

std::string asciiExportText(const Real* x, const Real* y, int n)
{
    // Checked before the cast below, where a negative count would become a huge size.
    if (n < 0 || n > MessCapacity)
        throw ExportError(resources::Msg::ExportCount, {std::to_string(n), std::to_string(MessCapacity)});
    std::string text;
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
    try {
        files::writeFileAtomically(path, text);
    } catch (const files::FileError& e) {
        // Only a failure of kind Open says "cannot create"; every other kind is reported as a
        // failed write.
        throw ExportError(e.kind() == files::FileErrorKind::Open ? resources::Msg::ExportCannotCreate
                                                                 : resources::Msg::ExportCannotWrite,
                          {path, e.detail()});
    }
}

void writeAsciiExport(const std::string& path, const Real* x, const Real* y, int n)
{
    writeFileReplacing(path, asciiExportText(x, y, n));
}

}  // namespace elvano::chart
