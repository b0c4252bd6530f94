#pragma once
#include <stdexcept>
#include <string>

#include <QString>

// The one exception type of the program. Every handler's guard shows its
// message in the error box; the message is complete and meant for the user.
class KelvaroError : public std::runtime_error {
public:
    explicit KelvaroError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};
