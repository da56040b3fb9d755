#pragma once

// A failure told in plain words: which layer failed and what to do next, in both languages, with the
// evidence it was drawn from (the lines or facts as they were, never a secret). The region service's
// and the tunnel's diagnoses are each a Diagnosis of their own kind of fault.

#include <QString>
#include <QStringList>

#include <utility>

// The two texts of a diagnosis as the source spells them (UTF-8).
struct DiagnosisTexts {
    const char* chinese;
    const char* english;
};

template <typename Fault> struct Diagnosis {
    Fault fault = Fault::None;
    QString chinese;
    QString english;
    QStringList evidence; // shown beneath the text and logged after it

    bool isEmpty() const { return fault == Fault::None; }
    QString text(bool chinese_) const { return chinese_ ? chinese : english; }
};

template <typename Fault>
Diagnosis<Fault> makeDiagnosis(Fault fault, const DiagnosisTexts& texts, QStringList evidence) {
    Diagnosis<Fault> d;
    d.fault = fault;
    d.chinese = QString::fromUtf8(texts.chinese);
    d.english = QString::fromUtf8(texts.english);
    d.evidence = std::move(evidence);
    return d;
}

inline constexpr const char* kDiagnosisLogLine = "Diagnosis: %1";
inline constexpr const char* kDiagnosisEvidence = " | %1";
inline constexpr const char* kDiagnosisEvidenceSeparator = "; ";

// The PLR.log line: "Diagnosis: <English text> | <evidence; ...>", without the bar when there is no
// evidence.
QString diagnosisLogLine(const QString& english, const QStringList& evidence);

template <typename Fault> QString diagnosisLogLine(const Diagnosis<Fault>& diagnosis) {
    return diagnosisLogLine(diagnosis.english, diagnosis.evidence);
}
