// The one base of the errors a user reads: a message id of the message table
// with its arguments.  what() is the English text (for logs and the command
// line); message(offset) the text in the language of the window.
//
// It lives beside the message table rather than in types/ because its text
// is a lookup in that table; types/ holds the numbers and no texts.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "resources/core/messages.h"

namespace elvano::resources {

class MessageError : public std::runtime_error {
public:
    MessageError(Msg id, std::vector<MessageArg> args = {}) : MessageError(Message{id, std::move(args)}) {}
    explicit MessageError(Message message) : std::runtime_error(message.text(0)), message_(std::move(message)) {}

    Msg id() const noexcept { return message_.id; }
    const std::vector<MessageArg>& args() const noexcept { return message_.args; }
    // The text in the language of the offset (0 English, 100 German), UTF-8.
    std::string message(int languageOffset) const { return message_.text(languageOffset); }

private:
    Message message_;
};

// The text of any error for the user: a MessageError's in the language of
// the offset, what() of any other.
inline std::string errorText(const std::exception& e, int languageOffset)
{
    const auto* m = dynamic_cast<const MessageError*>(&e);
    return m ? m->message(languageOffset) : std::string(e.what());
}

}  // namespace elvano::resources
