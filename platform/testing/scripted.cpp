/*
 * Stands in for the user and the system while a test runs. The constructor points the global
 * services at this object and the destructor puts the earlier set back, so nested instances have
 * to end in reverse order of creation. Message boxes, file dialogs and choosers take the front of
 * their answer queue or fall back to a fixed reply, while exec() runs a queued script on the real
 * Dialog object instead of waiting for input.
 */
#include "platform/testing/scripted.h"

#include <stdexcept>

namespace elvano::platform::ui::test {

ScriptedServices::ScriptedServices() : saved_(services())
{
    Services& s = services();
    s.messages = this;
    s.files = this;
    s.choosers = this;
    s.dialogs = this;
    s.launcher = this;
    s.help = this;
    s.sound = this;
}

ScriptedServices::~ScriptedServices() { services() = saved_; }

const ScriptedServices::Message& ScriptedServices::lastMessage() const
{
    if (messages.empty()) throw std::logic_error("no message box was shown");
    return messages.back();
}

int ScriptedServices::show(QWidget*, const QString& text, const QString& caption, int flags)
{
    messages.push_back({text, caption, flags});
    if (!messageAnswers.empty()) {
        const int a = messageAnswers.front();
        messageAnswers.pop_front();
        return a;
    }
    // The low four bits of flags select the button set and the other bits do not matter here:
    // YesNo with no queued answer gives IDYES.
    switch (flags & 0x0F) {
    case mb::YesNo:
    case mb::YesNoCancel: return IDYES;
    case mb::AbortRetryIgnore: return IDABORT;
    case mb::RetryCancel: return IDRETRY;
    default: return IDOK;
    }
}

std::optional<FileDialogResult> ScriptedServices::run(const FileDialogRequest& request)
{
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return std::nullopt;
    auto a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

std::optional<QColor> ScriptedServices::chooseColor(QWidget*, const QColor&, std::vector<QColor>&)
{
    ++colorRequests;
    if (colorAnswers.empty()) return std::nullopt;
    auto a = colorAnswers.front();
    colorAnswers.pop_front();
    return a;
}

std::optional<QFont> ScriptedServices::chooseFont(QWidget*, const QFont&)
{
    ++fontRequests;
    if (fontAnswers.empty()) return std::nullopt;
    auto a = fontAnswers.front();
    fontAnswers.pop_front();
    return a;
}

void ScriptedServices::onDialog(int resourceId, Script script) { scripts_.emplace_back(resourceId, std::move(script)); }

int ScriptedServices::exec(Dialog& d)
{
    d.prepare();
    dialogsRun.push_back(d.resourceId());
    // setupWindow(), run by prepare(), may already have ended the dialog; a script queued for it
    // then stays in the queue.
    if (d.ended()) return d.endCode();
    // Only the front script is compared: with 250 queued before 150, running 150 first counts as
    // unexpected and 250 stays in front.
    if (scripts_.empty() || scripts_.front().first != d.resourceId()) {
        unexpectedDialogs.push_back(d.resourceId());
        d.endDialog(IDCANCEL);
        return IDCANCEL;
    }
    // Taken off the queue before it runs, so a script that opens another dialog finds the next
    // script in front.
    Script script = std::move(scripts_.front().second);
    scripts_.pop_front();
    script(d);
    if (!d.ended()) {
        unfinishedDialogs.push_back(d.resourceId());
        d.endDialog(IDCANCEL);
        return IDCANCEL;
    }
    return d.endCode();
}

bool ScriptedServices::start(const QString& program, const QStringList& arguments)
{
    launches.push_back({program, arguments});
    return launchSucceeds;
}

void ScriptedServices::showHandbook(QWidget*, const QString& topic) { helpTopics.push_back(topic); }
void ScriptedServices::showUsingHelp(QWidget*) { helpTopics.push_back(QStringLiteral("usinghelp")); }
void ScriptedServices::beep() { ++beeps; }

}  // namespace elvano::platform::ui::test
