/*
 * Adds a full stop unless the message is empty or its last byte, compared unsigned, is at most
 * '.'.
 */
#include "failure.h"

namespace tally {

std::string ErrorText(const std::string& message) {
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.') return message;
    return message + '.';
}

}  // namespace tally
