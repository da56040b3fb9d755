#include "diagnosis.h"

QString diagnosisLogLine(const QString& english, const QStringList& evidence) {
    QString line = QString::fromUtf8(kDiagnosisLogLine).arg(english);
    if (!evidence.isEmpty())
        line += QString::fromUtf8(kDiagnosisEvidence)
                    .arg(evidence.join(QString::fromUtf8(kDiagnosisEvidenceSeparator)));
    return line;
}
