#include "start_failure_text.h"

#include "start_failure.h"

QString startFailureLogLine(const QString& program, const platform::StartFailure& failure) {
    const std::string why = failure.describe();
    return QString::fromUtf8(kStartFailedLogLine)
        .arg(program, why.empty() ? QStringLiteral("no reason given") : QString::fromStdString(why));
}
