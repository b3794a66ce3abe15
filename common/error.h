#pragma once

#include "common/error_numbers.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace qv {

// A refused platform operation: number, source and description, as the
// platform's own run-time errors carry them.
struct PlatformError : std::exception {
    PlatformError(int errorNumber, QString errorSource, QString errorDescription);

    // The description as UTF-8.
    const char* what() const noexcept override;

    int number;
    QString source;
    QString description;

private:
    QByteArray m_what;
};

// The source name the program's own errors carry.
inline constexpr auto kErrorSource = u"Quorvane RS-232";

PlatformError overflowError();      // 6, "Overflow"
PlatformError typeMismatchError();  // 13, "Type mismatch"

}  // namespace qv
