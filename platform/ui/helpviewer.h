// The built-in help viewer: shows the program's handbook (HTML pages kept as
// resources of the program) in a window with contents, back and forward.
#pragma once

#include <QString>
#include <QWidget>

#include "platform/ui/services.h"

class QTextBrowser;

namespace elvano::platform::ui {

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);
    // Shows a page of the handbook by topic name ("" or unknown: the index).
    void showTopic(const QString& topic);
    QString currentTopic() const { return topic_; }
    QString pageText() const;

private:
    QTextBrowser* browser_;
    QString topic_;
};

// Handbook pages: topic name -> HTML.  The shell supplies the pages.
void setHandbook(std::vector<std::pair<QString, QString>> pages);
const std::vector<std::pair<QString, QString>>& handbook();

HelpService& builtinHelp();
// The open viewer window, or null.
HelpViewer* helpViewer();

}  // namespace elvano::platform::ui
